/*
 * Builds the debts screen's figures and texts from one debt or from the whole document, and only
 * reads. Totals come from Balances in the base currency. Columns holds positions into data.debts,
 * not copies. Each card text formats amounts with the symbol of the debt's own currency.
 * wholeCount guards the double-to-integer conversions, so a NaN, infinite or huge value yields 0
 * or no caption instead of a cast the language leaves undefined.
 */
#include "core/finance/DebtFigures.h"

#include "core/finance/Balances.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"

#include <algorithm>
#include <cmath>

namespace kv::debts {

namespace {

// 2^63: the first double a qint64 cannot hold.
constexpr double kCountLimit = 9223372036854775808.0;

std::optional<qint64> wholeCount(double value)
{
    // -2^63 itself fits, so only values below it are rejected. The cast then cuts toward zero, so
    // 41.9 gives 41.
    if (!std::isfinite(value) || value >= kCountLimit || value < -kCountLimit)
        return std::nullopt;
    return static_cast<qint64>(value);
}

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

Totals totals(const AppData& data)
{
    Totals t;
    t.iOwe = Balances::debtIOweTotal(data);
    t.owedToMe = Balances::debtOwedToMeTotal(data);
    t.net = t.owedToMe - t.iOwe;
    return t;
}

Columns columns(const AppData& data)
{
    Columns c;
    QList<qsizetype> settledIOwe;
    QList<qsizetype> settledOwedToMe;
    for (qsizetype i = 0; i < data.debts.size(); ++i) {
        const Debt& d = data.debts.at(i);
        const bool owe = d.kind == DebtKind::IOwe;
        if (d.settled)
            (owe ? settledIOwe : settledOwedToMe).append(i);
        else
            (owe ? c.iOwe : c.owedToMe).append(i);
    }
    // Settled debts are gathered apart and appended after the unsettled ones, which keeps this to
    // one pass over the debts.
    c.iOwe += settledIOwe;
    c.owedToMe += settledOwedToMe;
    return c;
}

qsizetype indexOf(const AppData& data, const QUuid& id)
{
    for (qsizetype i = 0; i < data.debts.size(); ++i) {
        if (data.debts.at(i).id == id)
            return i;
    }
    return -1;
}

QString money(const Debt& debt, double amount)
{
    return money::format(amount, Currencies::symbol(debt.currency));
}

QString frequencyWord(RecurFrequency frequency)
{
    return toString(frequency).toLower();
}

qint64 progressPercent(const Debt& debt)
{
    // A NaN or out-of-range progress shows as 0%.
    return wholeCount(debt.progress() * 100).value_or(0);
}

QString planLine(const Debt& debt)
{
    const qint64 total = debt.installmentsTotal();
    // A plan with no instalments falls through to the percentage line, so it never reads "0 of 0".
    if (debt.isInstallment && total >= 1) {
        return QString::number(debt.installmentsPaid()) + QStringLiteral(" of ") + QString::number(total) +
               QStringLiteral(" \u00B7 ") + money(debt, debt.installmentAmount) + QLatin1Char('/') +
               frequencyWord(debt.installmentFrequency);
    }
    return QString::number(progressPercent(debt)) + QStringLiteral("% ") +
           (debt.kind == DebtKind::OwedToMe ? QStringLiteral("collected") : QStringLiteral("repaid"));
}

bool isOverdue(const Debt& debt, const QDateTime& now)
{
    return !debt.settled && debt.dueDate && *debt.dueDate < now;
}

QString displayTitle(const Debt& debt)
{
    return debt.title.isEmpty() ? debt.counterparty : debt.title;
}

std::optional<QString> planCaption(const Debt& debt)
{
    // The negated comparison also turns away a NaN instalment amount. For example, a principal of
    // 3000 at 260 each gives ceil(11.54) = 12 payments.
    if (!debt.isInstallment || !(debt.installmentAmount > 0))
        return std::nullopt;
    const auto count = wholeCount(std::ceil(debt.principal / debt.installmentAmount));
    if (!count)
        return std::nullopt;
    return QStringLiteral("\u2248 ") + QString::number(*count) + QLatin1Char(' ') +
           frequencyWord(debt.installmentFrequency) + QStringLiteral(" payments to clear ") +
           money(debt, debt.principal) + QLatin1Char('.');
}

bool canSave(const Debt& debt)
{
    const QString& name = debt.counterparty;
    // Only spaces and tabs count as blank, so a name made of a single line break passes.
    const bool hasName = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return !isSpaceOrTab(c); });
    return hasName && std::isfinite(debt.principal) && debt.principal > 0;
}

QList<DebtPayment> paymentsNewestFirst(const Debt& debt)
{
    QList<DebtPayment> sorted = debt.payments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DebtPayment& a, const DebtPayment& b) { return a.date > b.date; });
    return sorted;
}

QString paidSummary(const Debt& debt)
{
    return QStringLiteral("Paid ") + money(debt, debt.paid()) + QStringLiteral(" of ") + money(debt, debt.principal);
}

QString leftText(const Debt& debt)
{
    return money(debt, debt.remaining()) + QStringLiteral(" left");
}

} // namespace kv::debts
