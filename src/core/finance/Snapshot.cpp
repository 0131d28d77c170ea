/*
 * Builds the plain-text financial snapshot in one pass over the document. Figures come from
 * Balances, PeriodFigures and BudgetFigures, and each line goes through a small Writer that
 * appends a line break. Aggregate amounts are converted to the base currency with one RateTable.
 * Sections for debts, budgets, wishlist, goals and recurring rules appear only when their list is
 * non-empty. The six-month history is fetched once and serves the current month's totals, the
 * averages and its own section.
 */
#include "core/finance/Snapshot.h"

#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/DateHelpers.h"

#include <QLocale>

#include <algorithm>

namespace kv {

using namespace finance_detail;

namespace {

// Takes the calendar day in local time and writes it in ISO form, so every date in the text reads
// the same whatever the locale.
QString day(const QDateTime& instant)
{
    return dates::localDate(instant).toString(QStringLiteral("yyyy-MM-dd"));
}

QString monthName(const QDateTime& instant)
{
    // The default QLocale names the month, so this line depends on the running locale, unlike
    // day().
    return QLocale().toString(dates::localDate(instant), QStringLiteral("MMM yyyy"));
}

QString f2(double v)
{
    // Number only, two decimals and no currency symbol; callers put the symbol in front where one
    // is wanted.
    return money::fixed(v, 2);
}

QString f0(double v)
{
    return money::fixed(v, 0);
}

// Collects the snapshot text. take() moves the buffer out, so each Writer is meant to be used for
// a single snapshot.
class Writer
{
public:
    void line(const QString& text)
    {
        m_text += text;
        m_text += QLatin1Char('\n');
    }
    void blank() { m_text += QLatin1Char('\n'); }
    QString take() { return std::move(m_text); }

private:
    QString m_text;
};

} // namespace

QString Snapshot::financialContext(const AppData& data, const QDateTime& now)
{
    const AppSettings& settings = data.settings;
    const QString base = settings.baseCurrency;
    const QString symbol = money::baseSymbol(data);
    const RateTable rates(data);
    // Formats an already converted base-currency amount with the base symbol.
    auto money = [&](double v) { return money::format(v, symbol); };
    Writer w;

    w.line(QStringLiteral("FINANCIAL SNAPSHOT (as of ") + day(now) + QLatin1Char(')'));
    w.line(QStringLiteral("All aggregate amounts are converted to the base currency: ") + base + QStringLiteral(" (") +
           symbol + QStringLiteral(")."));

    // The history serves the month's totals (its last entry), the averages and its own section.
    const QList<MonthlyHistoryEntry> history = PeriodFigures::monthlyHistory(data, 6, now);
    // Relies on monthlyHistory returning at least one entry. The last entry is taken as the month
    // containing `now`.
    const Totals month{history.last().income, history.last().expenses};
    w.line(QStringLiteral("This month: income ") + symbol + f2(month.income) + QStringLiteral(", expenses ") + symbol +
           f2(month.expenses) + QStringLiteral(", net ") + symbol + f2(month.income - month.expenses));

    double inSum = 0;
    double outSum = 0;
    int inN = 0;
    int outN = 0;
    // Months with no income, or no expenses, are left out of that average instead of counting as
    // zero. For example, incomes of 0, 0, 1000, 2000, 0 and 3000 give 6000 / 3 = 2000/mo rather
    // than 1000.
    for (const MonthlyHistoryEntry& e : history) {
        if (e.income > 0) {
            inSum += e.income;
            ++inN;
        }
        if (e.expenses > 0) {
            outSum += e.expenses;
            ++outN;
        }
    }
    const double avgIn = inN ? inSum / inN : 0.0;
    const double avgOut = outN ? outSum / outN : 0.0;
    w.line(QStringLiteral("6-month averages: income ") + symbol + f2(avgIn) + QStringLiteral("/mo, expenses ") +
           symbol + f2(avgOut) + QStringLiteral("/mo"));

    // Balances are index-aligned with data.accounts and held in each account's own currency, so
    // every line below converts with rates(a.currency).
    const QList<double> balances = Balances::currentBalances(data);
    bool anyActive = false;
    for (const Account& a : data.accounts)
        anyActive = anyActive || !a.archived;
    // With only archived accounts, or none at all, the net-worth and account lines are left out
    // entirely.
    if (anyActive) {
        const NetWorthFigures nw = Balances::netWorthFigures(data, balances);
        w.blank();
        w.line(QStringLiteral("Net worth: ") + money(nw.netWorth) + QStringLiteral(" (assets ") +
               money(nw.totalAssets) + QStringLiteral(", liabilities ") + money(nw.totalLiabilities) +
               QLatin1Char(')'));
        w.line(QStringLiteral("Accounts:"));
        for (qsizetype i = 0; i < data.accounts.size(); ++i) {
            const Account& a = data.accounts.at(i);
            if (a.archived)
                continue;
            w.line(QStringLiteral("- ") + a.name + QStringLiteral(" [") + toString(a.type) + QStringLiteral("]: ") +
                   money(balances.at(i) * rates(a.currency)));
        }
    }

    // The header and its totals appear whenever any debt exists, even if every debt is settled and
    // no item line follows.
    if (!data.debts.isEmpty()) {
        w.blank();
        w.line(QStringLiteral("Debts \u2014 I owe total ") + money(Balances::debtIOweTotal(data)) +
               QStringLiteral(", owed to me ") + money(Balances::debtOwedToMeTotal(data)) + QLatin1Char(':'));
        for (const Debt& d : data.debts) {
            if (d.settled)
                continue;
            const double r = rates(d.currency);
            QString text = QStringLiteral("- ") + toString(d.kind) + QStringLiteral(": ") +
                           (d.title.isEmpty() ? d.counterparty : d.title) + QStringLiteral(" (") + d.counterparty +
                           QStringLiteral(") \u2014 ") + money(d.remaining() * r) + QStringLiteral(" of ") +
                           money(d.principal * r) + QStringLiteral(" remaining");
            // The due date is added only when the debt has one.
            if (d.dueDate)
                text += QStringLiteral(", due ") + day(*d.dueDate);
            w.line(text);
        }
    }

    w.blank();
    w.line(QStringLiteral("Monthly history (last 6):"));
    for (const MonthlyHistoryEntry& e : history) {
        w.line(QStringLiteral("- ") + monthName(e.month) + QStringLiteral(": in ") + f0(e.income) +
               QStringLiteral(", out ") + f0(e.expenses));
    }

    w.blank();
    w.line(QStringLiteral("This month's spend by category:"));
    const QList<CategoryTotal> spend = PeriodFigures::spendByCategoryInMonthOf(data, now);
    // At most kCategoryLines categories are listed, in the order spendByCategoryInMonthOf returns
    // them.
    for (qsizetype i = 0; i < spend.size() && i < kCategoryLines; ++i)
        w.line(QStringLiteral("- ") + spend.at(i).category + QStringLiteral(": ") + f2(spend.at(i).total));

    if (!data.budgets.isEmpty()) {
        w.blank();
        w.line(QStringLiteral("Budgets (monthly limit vs spent this month):"));
        for (const BudgetStatusEntry& e : BudgetFigures::budgetStatus(data, now)) {
            w.line(QStringLiteral("- ") + e.budget.category + QStringLiteral(": limit ") + f0(e.budget.monthlyLimit) +
                   QStringLiteral(", spent ") + f2(e.spent));
        }
    }

    if (!data.wishlist.isEmpty()) {
        w.blank();
        w.line(QStringLiteral("Wishlist:"));
        QList<WishlistItem> items = data.wishlist;
        // Sorted by price, highest first, on a copy. The stable sort keeps stored order among
        // equal prices, and only the first kWishLines are written.
        std::stable_sort(items.begin(), items.end(),
                         [](const WishlistItem& a, const WishlistItem& b) { return a.price > b.price; });
        for (qsizetype i = 0; i < items.size() && i < kWishLines; ++i) {
            const WishlistItem& it = items.at(i);
            QString text = QStringLiteral("- ") + it.name + QStringLiteral(" [") + toString(it.priority) +
                           QStringLiteral("]: price ") + f0(it.price) + QStringLiteral(", saved ") + f0(it.saved);
            if (it.targetDate)
                text += QStringLiteral(", target ") + day(*it.targetDate);
            w.line(text);
        }
    }

    if (!data.goals.isEmpty()) {
        w.blank();
        w.line(QStringLiteral("Savings goals:"));
        for (const SavingsGoal& g : data.goals)
            w.line(QStringLiteral("- ") + g.name + QStringLiteral(": ") + f0(g.saved) + QStringLiteral(" of ") +
                   f0(g.target));
    }

    if (!data.recurring.isEmpty()) {
        w.blank();
        w.line(QStringLiteral("Recurring (auto-posted):"));
        for (const RecurringRule& r : data.recurring) {
            // Disabled rules are skipped, but the header is still written when every rule is
            // disabled.
            if (!r.enabled)
                continue;
            w.line(QStringLiteral("- ") + r.name + QStringLiteral(": ") + toString(r.type) + QLatin1Char(' ') +
                   f2(r.amount) + QLatin1Char(' ') + toString(r.frequency) + QStringLiteral(", next ") +
                   day(r.nextDate));
        }
    }

    w.blank();
    w.line(QStringLiteral("Most recent 25 transactions (original currency; base value in parens):"));
    // Takes the first kTransactionLines entries in stored order. Amounts stay in each
    // transaction's own currency.
    for (qsizetype i = 0; i < data.transactions.size() && i < kTransactionLines; ++i) {
        const Transaction& tx = data.transactions.at(i);
        QString text = QStringLiteral("- ") + day(tx.date) + QStringLiteral(" | ") + toString(tx.type) +
                       QStringLiteral(" | ") + tx.category + QStringLiteral(" | ") + f2(tx.amount) + QLatin1Char(' ') +
                       tx.currency;
        if (!tx.payee.isEmpty()) {
            // Income reads "from <payee>" and every other type reads "at <payee>".
            text += QStringLiteral(" | ") +
                    (tx.type == TxType::Income ? QStringLiteral("from") : QStringLiteral("at")) + QLatin1Char(' ') +
                    tx.payee;
        }
        // Only foreign-currency lines get the converted value. For example, 10.00 EUR at a rate of
        // 1.1 appends " (=11.00 USD)" when the base is USD.
        if (tx.currency != base)
            text +=
                QStringLiteral(" (=") + f2(tx.amount * rates(tx.currency)) + QLatin1Char(' ') + base + QLatin1Char(')');
        w.line(text);
    }
    return w.take();
}

} // namespace kv
