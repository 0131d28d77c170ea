/*
 * Builds the warning lines shown to the user: category spending spikes, budgets spent past their
 * limit, and debts coming due, each appended by its own helper in that order. Spikes compare the
 * current local month's expense shares with the three months before it, all read in a single
 * bucketed pass over the expenses. Budget lines follow BudgetFigures' status in order of use, and
 * debt lines follow the stored order. Amounts are converted to the base currency and formatted
 * with its symbol, and each line gets a fresh id.
 */
#include "core/finance/Anomalies.h"

#include "core/finance/BudgetFigures.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kv {

using namespace finance_detail;

namespace {

// Number of earlier months averaged into a category's usual level; the current month's bucket
// index equals this number.
constexpr int kUsualMonths = 3;
// A spike must also exceed this amount in the base currency, so a tiny sum that doubles raises no
// line.
constexpr double kSpikeFloor = 50.0;
// Due dates further back than this many days are no longer reported.
constexpr qint64 kOverdueDays = 3650;
constexpr qint64 kDueSoonDays = 7;

void appendSpikes(const AppData& data, const QDateTime& now, const QString& symbol, QList<Anomaly>& out)
{
    // One pass over the four months: three usual ones, then the current one.
    const RateTable rates(data);
    // Five month starts, from three months back to the start of next month, bound four buckets, so
    // bucket 3 is the current month.
    std::vector<qint64> boundaries;
    for (int k = -kUsualMonths; k <= 1; ++k)
        boundaries.push_back(ms(monthStart(now, k)));
    // Category ids shared by the four months; month 3 is the current one.
    StringIndex names;
    std::vector<std::vector<double>> months(size_t(kUsualMonths) + 1);
    auto add = [&](int month, const QString& category, double v) {
        const int id = names.intern(category);
        std::vector<double>& m = months[size_t(month)];
        if (size_t(id) >= m.size())
            m.resize(size_t(id) + 1, std::numeric_limits<double>::quiet_NaN()); // NaN: no entry
        // NaN rather than zero keeps a category that summed to zero apart from one with no
        // expenses that month; the first share replaces the NaN and later shares add to it.
        m[size_t(id)] = std::isnan(m[size_t(id)]) ? v : m[size_t(id)] + v;
    };
    forEachExpenseShareInBuckets(
        data, boundaries, rates,
        [&](int b, const QString& category, const QString&, double v) { add(b, category, v); });
    // Out-of-range ids read as NaN: a category first interned in a later bucket never resized the
    // earlier months' vectors.
    auto entry = [&](int month, int id) {
        const std::vector<double>& m = months[size_t(month)];
        return size_t(id) < m.size() ? m[size_t(id)] : std::numeric_limits<double>::quiet_NaN();
    };

    QList<CategoryTotal> current;
    for (int id = 0; id < names.size(); ++id) {
        const double v = entry(kUsualMonths, id);
        if (!std::isnan(v))
            current.append({names.key(id), v});
    }
    // Largest current total first, with equal totals ordered by category name, which fixes the
    // order of the spike lines.
    std::sort(current.begin(), current.end(), [](const CategoryTotal& a, const CategoryTotal& b) {
        return a.total != b.total ? a.total > b.total : a.category < b.category;
    });

    for (const CategoryTotal& c : current) {
        // Usual level: the three earlier months, nearest first, each divided by three; a category
        // none of them has has no usual level.
        const int id = names.find(c.category);
        bool hasUsual = false;
        double u = 0;
        // A month without the category adds nothing, but the divisor stays three, so a sparse
        // category gets a low usual level.
        for (int k = kUsualMonths - 1; k >= 0; --k) {
            const double v = entry(k, id);
            if (!std::isnan(v)) {
                u += v / kUsualMonths;
                hasUsual = true;
            }
        }
        if (!hasUsual)
            continue;
        // Example: earlier months of 30, none and 60 give u = 10 + 0 + 20 = 30; a current 100 is
        // over 2 × 30 and over 50, so it is a spike, and the ratio 100 / 30 goes through
        // clampToInt64.
        if (!(u > 0 && c.total > 2 * u && c.total > kSpikeFloor))
            continue;
        const qint64 ratio = clampToInt64(c.total / u);
        out.append({QUuid::createUuid(), Categories::labelled(c.category) + QStringLiteral(" is ") +
                                             QString::number(ratio) + QStringLiteral("\u00D7 your usual \u2014 ") +
                                             money::format(c.total, symbol) + QStringLiteral(" vs ~") +
                                             money::format(u, symbol) + QStringLiteral("/mo")});
    }
}

void appendBudgets(const AppData& data, const QDateTime& now, const QString& symbol, QList<Anomaly>& out)
{
    // Only the plain monthly limit is compared, never a carried-over one, and a budget without a
    // positive limit never warns.
    for (const BudgetStatusEntry& e : BudgetFigures::budgetStatus(data, now)) {
        const double limit = e.budget.monthlyLimit;
        if (limit > 0 && e.spent > limit) {
            out.append({QUuid::createUuid(), QStringLiteral("\u26A0\uFE0F Over budget on ") + e.budget.category +
                                                 QStringLiteral(": ") + money::format(e.spent, symbol) +
                                                 QStringLiteral(" of ") + money::format(limit, symbol)});
        }
    }
}

void appendDebts(const AppData& data, const QDateTime& now, const QString& symbol, QList<Anomaly>& out)
{
    // The window is inclusive at both ends: due dates from 3650 days before now through seven days
    // after it.
    const qint64 earliest = ms(dates::addDays(now, -kOverdueDays));
    const qint64 latest = ms(dates::addDays(now, kDueSoonDays));
    const RateTable rates(data);
    for (const Debt& d : data.debts) {
        if (d.settled || !d.dueDate || !d.dueDate->isValid())
            continue;
        const qint64 due = ms(*d.dueDate);
        if (due < earliest || due > latest)
            continue;
        // An untitled debt is named by its counterparty.
        const QString who = d.title.isEmpty() ? d.counterparty : d.title;
        out.append({QUuid::createUuid(),
                    QStringLiteral("\U0001F4B3 ") + who + QStringLiteral(" is due ") +
                        Anomalies::abbreviatedDate(dates::localDate(*d.dueDate)) + QStringLiteral(" \u2014 ") +
                        money::format(d.remaining() * rates(d.currency), symbol) + QStringLiteral(" left")});
    }
}

} // namespace

QList<Anomaly> Anomalies::anomalies(const AppData& data, const QDateTime& now)
{
    // The symbol is read once and shared by all three helpers.
    const QString symbol = money::baseSymbol(data);
    QList<Anomaly> out;
    appendSpikes(data, now, symbol, out);
    appendBudgets(data, now, symbol, out);
    appendDebts(data, now, symbol, out);
    return out;
}

QString Anomalies::abbreviatedDate(const QDate& date)
{
    // Qt has no medium date style: derive it from the long one by dropping the weekday and
    // abbreviating the month name ("dddd, MMMM d, yyyy" -> "MMM d, yyyy").
    const QLocale locale;
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Static, so the pattern is compiled once; it also removes a comma or period and any spaces
    // that follow the weekday.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    pattern = pattern.trimmed();
    return locale.toString(date, pattern);
}

} // namespace kv
