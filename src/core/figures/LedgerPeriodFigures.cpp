/*
 * Answers period figures from LedgerMonths. A window is cut into whole months, read from their
 * sums, and edge stretches, summed from the list's transactions inside them through
 * NewestFirstScope::rangeIn. LedgerFigures makes one per read, and it holds references to the
 * months and the document, so reads may sum stale months in place. Month-aligned history and
 * category series read month sums directly; other buckets walk only the window's stretch of the
 * list.
 */
#include "core/figures/LedgerPeriodFigures.h"

#include "core/figures/LedgerMonths.h"
#include "core/finance/FinanceDetail.h"
#include "core/model/DateHelpers.h"

#include <algorithm>

namespace kv {

using namespace finance_detail;

LedgerPeriodFigures::LedgerPeriodFigures(LedgerMonths& months, const AppData& data)
    : m_months(months)
    , m_data(data)
{
}

Totals LedgerPeriodFigures::totals(const QDateTime& from, const QDateTime& to)
{
    return totalsMs(ms(from), ms(to));
}

// Piece sums are added oldest first, income and expenses separately.
Totals LedgerPeriodFigures::totalsMs(qint64 from, qint64 to)
{
    Totals out;
    const RateTable rates(m_data);
    for (const LedgerMonths::Piece& p : m_months.piecesOf(from, to)) {
        Totals part;
        if (p.wholeMonth) {
            part = m_months.month(m_data, p.start).totals;
        } else {
            const auto [first, last] = NewestFirstScope::rangeIn(m_data.transactions, p.start, p.end);
            for (qsizetype i = first; i < last; ++i)
                addToTotals(m_data.transactions.at(i), rates, part);
        }
        out.income += part.income;
        out.expenses += part.expenses;
    }
    return out;
}

Totals LedgerPeriodFigures::totalsInMonthOf(const QDateTime& date)
{
    return m_months.month(m_data, m_months.monthOf(ms(date))).totals;
}

QList<CategoryTotal> LedgerPeriodFigures::spendByCategory(const QDateTime& from, const QDateTime& to)
{
    const std::vector<LedgerMonths::Piece> pieces = m_months.piecesOf(ms(from), ms(to));
    // A window of one whole month is that month's sums as they stand.
    if (pieces.size() == 1 && pieces.front().wholeMonth)
        return m_months.month(m_data, pieces.front().start).categories.sorted();
    // Otherwise each piece's category sums are merged by name and the result is sorted once.
    CategorySums out;
    auto addAll = [&out](const CategorySums& part) {
        for (int id = 0; id < part.names.size(); ++id)
            out.add(part.names.key(id), part.totals[size_t(id)]);
    };
    const RateTable rates(m_data);
    for (const LedgerMonths::Piece& p : pieces) {
        if (p.wholeMonth) {
            addAll(m_months.month(m_data, p.start).categories);
            continue;
        }
        CategorySums part;
        Totals ignored;
        const auto [first, last] = NewestFirstScope::rangeIn(m_data.transactions, p.start, p.end);
        for (qsizetype i = first; i < last; ++i)
            addToTotals(m_data.transactions.at(i), rates, ignored, &part);
        addAll(part);
    }
    return out.sorted();
}

QList<MonthlyHistoryEntry> LedgerPeriodFigures::monthlyHistory(int months, const QDateTime& now)
{
    QList<MonthlyHistoryEntry> out;
    // A negative or zero count gives an empty list.
    out.reserve(std::max(months, 0));
    // Oldest first: with months = 3 and now in June, the entries are April, May and June.
    for (int k = months - 1; k >= 0; --k) {
        const QDateTime start = monthStart(now, -k);
        const Totals& t = m_months.month(m_data, ms(start)).totals;
        out.append({start, t.income, t.expenses});
    }
    return out;
}

QList<HistoryEntry> LedgerPeriodFigures::history(const QDateTime& from, CalendarUnit unit, const QDateTime& now)
{
    const QList<QDateTime> starts = PeriodFigures::bucketStarts(from, unit, now);
    if (starts.isEmpty())
        return {};
    // The bucket starts followed by one more unit past the last start: monthly starts Jan, Feb,
    // Mar give boundaries up to Apr.
    const std::vector<qint64> boundaries = boundariesOf(starts, PeriodFigures::addUnits(starts.last(), unit, 1));
    std::vector<Totals> sums(size_t(starts.size()));
    // Monthly buckets on month starts read month sums; days, weeks or months not on a month start
    // read transactions. Transactions outside every bucket (bucketOf < 0) are skipped.
    if (unit == CalendarUnit::Month && m_months.wholeMonths(boundaries)) {
        for (size_t b = 0; b < sums.size(); ++b)
            sums[b] = m_months.month(m_data, boundaries[b]).totals;
        return historyEntries(starts, sums);
    }
    // Days or weeks: only the window's own transactions are read, in list order.
    const RateTable rates(m_data);
    const auto [first, last] = NewestFirstScope::rangeIn(m_data.transactions, boundaries.front(), boundaries.back());
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = m_data.transactions.at(i);
        const int b = bucketOf(boundaries, ms(tx.date));
        if (b >= 0)
            addToTotals(tx, rates, sums[size_t(b)]);
    }
    return historyEntries(starts, sums);
}

QList<CategorySeries> LedgerPeriodFigures::categorySeries(const QDateTime& from, CalendarUnit unit, int topN,
                                                          const QDateTime& now)
{
    if (topN <= 0)
        return {};
    // Ranked through the day after now, so today's spending counts.
    const QList<CategoryTotal> ranked = spendByCategory(from, dates::addDays(now, 1));
    const qsizetype keyCount = std::min<qsizetype>(topN, ranked.size());
    if (keyCount == 0)
        return {};
    const QList<QDateTime> starts = PeriodFigures::bucketStarts(from, unit, now);
    CategorySeriesSums sums(ranked, keyCount, starts);
    if (starts.isEmpty())
        return sums.series();

    const std::vector<qint64> boundaries = boundariesOf(starts, PeriodFigures::addUnits(starts.last(), unit, 1));
    // One month per bucket, so each ranked category's month total is assigned, not added.
    // Categories outside the top keys (keyOf < 0) are skipped.
    if (unit == CalendarUnit::Month && m_months.wholeMonths(boundaries)) {
        for (size_t b = 0; b + 1 < boundaries.size(); ++b) {
            const CategorySums& m = m_months.month(m_data, boundaries[b]).categories;
            for (int id = 0; id < m.names.size(); ++id) {
                const int key = sums.keyOf(m.names.key(id));
                if (key >= 0)
                    sums.at(key, b) = m.totals[size_t(id)];
            }
        }
    } else {
        // Only the window's own transactions are read.
        const NewestFirstScope newestFirst(m_data.transactions);
        forEachExpenseShareInBuckets(
            m_data, boundaries, RateTable(m_data),
            [&](int b, const QString& category, const QString&, double v) { sums.add(category, size_t(b), v); });
    }
    return sums.series();
}

reports::YearOverYear LedgerPeriodFigures::yearOverYear(const QDateTime& now)
{
    const reports::YearSpans spans = reports::yearSpans(now);
    reports::YearOverYear out;
    out.lastYear = totalsMs(spans.lastStart, spans.end).expenses;
    out.priorYear = totalsMs(spans.priorStart, spans.lastStart).expenses;
    // Relative change: prior 1000 and last 1200 give 0.2. A prior year of zero or less gives 0.
    out.change = out.priorYear > 0 ? (out.lastYear - out.priorYear) / out.priorYear : 0;
    return out;
}

reports::ReportContentFigures LedgerPeriodFigures::reportContentFigures(reports::ReportRange range,
                                                                        const QDateTime& now)
{
    reports::ReportContentFigures out;
    out.range = range;
    out.unit = reports::bucketUnit(range);
    const QList<MonthlyHistoryEntry> months = monthlyHistory(6, now);
    // monthlyHistory(6) returns exactly six entries, oldest first, so the last is the current
    // month. avgSave is the mean income less the mean spending.
    const MonthlyHistoryEntry& current = months.constLast();
    out.thisMonth = Totals{current.income, current.expenses};
    out.avgSpend = meanOfPositive(months, false);
    out.avgSave = meanOfPositive(months, true) - out.avgSpend;
    out.month = reports::monthWindow(now);
    const QDateTime start = reports::rangeStart(range, now);
    out.history = history(start, out.unit, now);
    out.categories = categorySeries(start, out.unit, 5, now);
    out.yoy = yearOverYear(now);
    return out;
}

} // namespace kv
