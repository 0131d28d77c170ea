/*
 * Computes period figures from the document's transaction list. Each query asks
 * NewestFirstScope::window for an index range covering its time span, then checks each
 * transaction's exact date and type, converting amounts with one RateTable built per call.
 * Bucketed queries build a boundary list: every bucket start plus one closing instant. They then
 * sum all buckets in a single pass through bucketTotals or forEachExpenseShareInBuckets. Transfers
 * are skipped in totals, and only expenses feed category figures; the two averages reuse a
 * six-month history.
 */
#include "core/finance/PeriodFigures.h"

#include "core/finance/FinanceDetail.h"
#include "core/model/DateHelpers.h"

#include <algorithm>

namespace kv {

using namespace finance_detail;

namespace {

// Per-bucket income and expenses of one pass.
std::vector<Totals> bucketTotals(const AppData& data, const std::vector<qint64>& boundaries)
{
    // N boundaries make N−1 buckets, so {a, b} gives one bucket; the empty check keeps size() − 1
    // from wrapping around on an unsigned size.
    std::vector<Totals> out(boundaries.empty() ? 0 : boundaries.size() - 1);
    if (out.empty())
        return out;
    const RateTable rates(data);
    // The window spans only the first to the last boundary; a negative bucket index below drops
    // any transaction in that range that falls in no bucket.
    const auto [first, last] = NewestFirstScope::window(data.transactions, boundaries.front(), boundaries.back());
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        if (tx.type == TxType::Transfer)
            continue;
        const int b = bucketOf(boundaries, ms(tx.date));
        if (b >= 0)
            addToTotals(tx, rates, out[size_t(b)]);
    }
    return out;
}

// The transactions dated in `w`, in list order.
QList<Transaction> transactionsIn(const AppData& data, const MsWindow& w)
{
    QList<Transaction> out;
    const auto [first, last] = NewestFirstScope::window(data.transactions, w.start, w.end);
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        // The index range is checked again against w, so only transactions inside the half-open
        // window are returned, in the list's order.
        if (w.contains(ms(tx.date)))
            out.append(tx);
    }
    return out;
}

QList<MonthlyHistoryEntry> historyOfMonths(const AppData& data, int months, const QDateTime& now)
{
    QList<MonthlyHistoryEntry> out;
    if (months <= 0)
        return out;
    QList<QDateTime> starts;
    // Counting k down gives oldest first: for months = 3 and now in May, the starts are March,
    // April and May, and June's start closes the last bucket.
    for (int k = months - 1; k >= 0; --k)
        starts.append(monthStart(now, -k));
    const std::vector<Totals> totals = bucketTotals(data, boundariesOf(starts, monthStart(now, 1)));
    out.reserve(months);
    for (int i = 0; i < months; ++i)
        out.append({starts.at(i), totals[size_t(i)].income, totals[size_t(i)].expenses});
    return out;
}

} // namespace

QDateTime PeriodFigures::addUnits(const QDateTime& instant, CalendarUnit unit, int count)
{
    switch (unit) {
    case CalendarUnit::Day:
        return dates::addDays(instant, count);
    case CalendarUnit::Week:
        // Widened to qint64 before multiplying by 7, so a large week count cannot overflow int.
        return dates::addDays(instant, qint64(count) * 7);
    case CalendarUnit::Month:
        return dates::addMonths(instant, count);
    case CalendarUnit::Year:
        return dates::addYears(instant, count);
    }
    // Reached only for a value outside the enumerators; the instant comes back unmoved.
    return instant;
}

QList<Transaction> PeriodFigures::transactionsInMonthOf(const AppData& data, const QDateTime& date)
{
    return transactionsIn(data, monthWindowMs(date));
}

QList<Transaction> PeriodFigures::transactionsOnDay(const AppData& data, const QDateTime& date)
{
    const QDate day = dates::localDate(date);
    // The day runs from its local start to the next day's start rather than a fixed 24 hours, so a
    // day with a clock change keeps its real length.
    return transactionsIn(data, {ms(dates::startOfDay(day)), ms(dates::startOfDay(day.addDays(1)))});
}

Totals PeriodFigures::totals(const AppData& data, const QDateTime& from, const QDateTime& to)
{
    const qint64 a = ms(from);
    const qint64 b = ms(to);
    // An empty or reversed range gives zero totals; with a < b, {a, b} yields exactly the one
    // bucket that front() reads.
    if (a >= b)
        return {};
    return bucketTotals(data, {a, b}).front();
}

Totals PeriodFigures::totalsInMonthOf(const AppData& data, const QDateTime& date)
{
    return totals(data, monthStart(date, 0), monthStart(date, 1));
}

QList<CategoryTotal> PeriodFigures::spendByCategory(const AppData& data, const QDateTime& from, const QDateTime& to)
{
    const MsWindow w{ms(from), ms(to)};
    const RateTable rates(data);
    CategorySums sums;
    const auto [first, last] = NewestFirstScope::window(data.transactions, w.start, w.end);
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        // Only expenses dated inside the exact window count, each at the rate of its own currency.
        if (tx.type == TxType::Expense && w.contains(ms(tx.date)))
            sums.add(tx, rates(tx.currency));
    }
    return sums.sorted();
}

QList<CategoryTotal> PeriodFigures::spendByCategoryInMonthOf(const AppData& data, const QDateTime& date)
{
    return spendByCategory(data, monthStart(date, 0), monthStart(date, 1));
}

double PeriodFigures::spent(const AppData& data, const QString& category, const QString& subcategory,
                            const QDateTime& inMonthOf)
{
    const MsWindow w = monthWindowMs(inMonthOf);
    const RateTable rates(data);
    // An empty subcategory matches every share of the category.
    const bool anySub = subcategory.isEmpty();
    double sum = 0;
    const auto [first, last] = NewestFirstScope::window(data.transactions, w.start, w.end);
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        if (tx.type != TxType::Expense || !w.contains(ms(tx.date)))
            continue;
        // Each category share of a transaction is visited with its own amount, so a split expense
        // adds only the parts that match.
        forEachCategoryShare(tx, [&](const QString& shareCategory, const QString& shareSubcategory, double amount) {
            if (shareCategory == category && (anySub || shareSubcategory == subcategory))
                sum += amount * rates(tx.currency);
        });
    }
    return sum;
}

QList<MonthlyHistoryEntry> PeriodFigures::monthlyHistory(const AppData& data, int months, const QDateTime& now)
{
    return historyOfMonths(data, months, now);
}

double PeriodFigures::avgMonthlyIncome(const AppData& data, const QDateTime& now)
{
    // Six months, the current one included; passing true here where avgMonthlyExpenses passes
    // false is the only difference between the two.
    return meanOfPositive(historyOfMonths(data, 6, now), true);
}

double PeriodFigures::avgMonthlyExpenses(const AppData& data, const QDateTime& now)
{
    return meanOfPositive(historyOfMonths(data, 6, now), false);
}

QList<QDateTime> PeriodFigures::bucketStarts(const QDateTime& from, CalendarUnit unit, const QDateTime& now)
{
    QList<QDateTime> out;
    if (!from.isValid() || !now.isValid())
        return out;
    QDateTime cursor = from;
    // Example: from Jan 1, unit Month, now Mar 15 gives Jan 1, Feb 1 and Mar 1; a start equal to
    // now is still included.
    while (cursor <= now) {
        out.append(cursor);
        const QDateTime next = addUnits(cursor, unit, 1);
        // A calendar that cannot move forward must not hang the loop.
        if (!next.isValid() || next <= cursor)
            break;
        cursor = next;
    }
    return out;
}

QList<HistoryEntry> PeriodFigures::history(const AppData& data, const QDateTime& from, CalendarUnit unit,
                                           const QDateTime& now)
{
    const QList<QDateTime> starts = bucketStarts(from, unit, now);
    QList<HistoryEntry> out;
    if (starts.isEmpty())
        return out;
    // The closing boundary is one unit past the last start, so the last bucket covers a whole unit
    // even beyond now.
    return historyEntries(starts, bucketTotals(data, boundariesOf(starts, addUnits(starts.last(), unit, 1))));
}

QList<CategorySeries> PeriodFigures::categorySeries(const AppData& data, const QDateTime& from, CalendarUnit unit,
                                                    int topN, const QDateTime& now)
{
    QList<CategorySeries> out;
    if (topN <= 0)
        return out;
    // Categories are ranked over from up to one day after now, so spending dated later on now's
    // day still counts.
    const QList<CategoryTotal> ranked = spendByCategory(data, from, dates::addDays(now, 1));
    // At most topN keys; none when no expense fell in the range.
    const qsizetype keyCount = std::min<qsizetype>(topN, ranked.size());
    if (keyCount == 0)
        return out;

    const QList<QDateTime> starts = bucketStarts(from, unit, now);
    CategorySeriesSums sums(ranked, keyCount, starts);
    if (!starts.isEmpty()) {
        // Subcategories are ignored here; each expense share is added to its category in its
        // bucket.
        forEachExpenseShareInBuckets(
            data, boundariesOf(starts, addUnits(starts.last(), unit, 1)), RateTable(data),
            [&](int b, const QString& category, const QString&, double v) { sums.add(category, size_t(b), v); });
    }
    return sums.series();
}

} // namespace kv
