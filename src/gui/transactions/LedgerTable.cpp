/*
 * Builds and keeps the ledger's row table. orderByDay sorts stored positions newest day first, and
 * layOut turns that order into header rows, transaction rows, day groups and totals, which install
 * then adopts. The lookups (groupOfDay, firstRowFrom, sumOfGroup) and the net bookkeeping
 * (countNet, sumNet) then work on the installed rows, groups and `info`. A row with `tx` -1 is a
 * day header; any other row holds a position in `info`.
 */
#include "gui/transactions/LedgerTable.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace kv {

bool LedgerTable::isEveryPosition(const QList<qsizetype>& order)
{
    // An empty list counts as every position in turn.
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (order.at(k) != k)
            return false;
    }
    return true;
}

LedgerDayGroup LedgerTable::newGroup(qint64 day, int firstRow)
{
    LedgerDayGroup group;
    // `day` is a Julian day number, so the header carries a real date.
    group.day = QDate::fromJulianDay(day);
    group.firstRow = firstRow;
    return group;
}

void LedgerTable::orderByDay()
{
    const qsizetype n = info.size();
    order.resize(n);
    inStoredOrder = true;
    // With nothing stored, `order` is left empty and counts as stored order.
    if (n == 0)
        return;
    qint64 lo = std::numeric_limits<qint64>::max();
    qint64 hi = std::numeric_limits<qint64>::min();
    for (const LedgerTxInfo& t : std::as_const(info)) {
        lo = std::min(lo, t.day);
        hi = std::max(hi, t.day);
    }
    // The counting sort below needs a bucket per day in the range, so a range far wider than the
    // list (more than 4n + 4096 days) would cost more than it saves.
    if (hi - lo > 4 * n + 4096) {
        // Days spread over ages: a plain stable sort.
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::stable_sort(order.begin(), order.end(),
                         [this](qsizetype a, qsizetype b) { return info.at(a).day > info.at(b).day; });
        inStoredOrder = isEveryPosition(order);
        return;
    }
    // Counting sort, newest day first; positions go in rising, so a day keeps the stored order.
    QList<qsizetype> start(hi - lo + 2, 0);
    for (const LedgerTxInfo& t : std::as_const(info))
        ++start[hi - t.day + 1];
    for (qsizetype b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    for (qsizetype i = 0; i < n; ++i)
        order[start[hi - info.at(i).day]++] = i;
    inStoredOrder = isEveryPosition(order);
}

LedgerLayout LedgerTable::layOut(const QList<qsizetype>& order, const LedgerInfoList& info)
{
    // The rows to come, a day's heading with each day's: the blocks are made once.
    qsizetype coming = 0;
    qint64 current = 0;
    for (qsizetype index : order) {
        const LedgerTxInfo& t = info.at(index);
        if (!t.passes)
            continue;
        // A day's first passing transaction also brings its header, hence two rows. This pass only
        // sizes the reserve.
        coming += coming == 0 || t.day != current ? 2 : 1;
        current = t.day;
    }
    LedgerLayout out;
    out.rows.reserve(coming);
    current = 0;
    for (qsizetype index : order) {
        const LedgerTxInfo& t = info.at(index);
        if (!t.passes)
            continue;
        // The empty check covers the first group, since `current` starts at 0 and is not yet a
        // real day.
        if (out.groups.isEmpty() || t.day != current) {
            current = t.day;
            out.groups.append(newGroup(t.day, int(out.rows.size())));
            out.rows.append(LedgerRow{int(out.groups.size() - 1), -1});
        }
        LedgerDayGroup& group = out.groups.last();
        group.count += 1;
        group.net += t.net;
        out.net.add(t.net);
        out.plainNet += t.net;
        out.count += 1;
        out.rows.append(LedgerRow{int(out.groups.size() - 1), index});
    }
    return out;
}

void LedgerTable::install(LedgerLayout layout)
{
    rows = std::move(layout.rows);
    groups = std::move(layout.groups);
    netSum = std::move(layout.net);
    count = layout.count;
    // The plain row-order sum is used only when the exact sum cannot give a value.
    net = netSum.holds() ? netSum.value() : layout.plainNet;
}

int LedgerTable::groupOfDay(qint64 day) const
{
    // Groups run newest first, so this finds the first group whose day is not newer than `day`.
    // Example: group days [10, 7, 3] give 1 for day 7 (showsDay true), 1 for day 8 (showsDay
    // false) and 3 for day 2.
    const auto group = std::lower_bound(groups.cbegin(), groups.cend(), day,
                                        [](const LedgerDayGroup& g, qint64 d) { return g.day.toJulianDay() > d; });
    return int(group - groups.cbegin());
}

int LedgerTable::firstRowFrom(qsizetype position) const
{
    // Transactions' rows run in stored order; a header counts as just before the first of its day.
    int lo = 0;
    int hi = int(rows.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const LedgerRow& row = rows.at(mid);
        // A header reads the row after it, which layOut always places, and counts as before when
        // its day's first transaction is before or at `position`. Example: rows [H, 0, 2, H, 5]
        // with position 3 give 3, the header above 5.
        const bool before = row.tx >= 0 ? row.tx < position : rows.at(mid + 1).tx <= position;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

double LedgerTable::sumOfGroup(int g) const
{
    const LedgerDayGroup& group = groups.at(g);
    double sum = 0;
    // The group's transactions are the `count` rows straight after its header.
    for (int row = group.firstRow + 1; row <= group.firstRow + group.count; ++row)
        sum += info.at(rows.at(row).tx).net;
    return sum;
}

void LedgerTable::countNet(double value, bool counted)
{
    if (counted)
        netSum.add(value);
    else
        netSum.remove(value);
    // When the kept sum no longer holds after this step, the whole net is summed again from the
    // rows.
    if (netSum.holds())
        net = netSum.value();
    else
        sumNet();
}

void LedgerTable::sumNet()
{
    // Only where a kept sum passed the largest double: the plain sum of the rows, as it reads.
    netSum.clear();
    net = 0;
    for (const LedgerRow& row : std::as_const(rows)) {
        if (row.tx >= 0) {
            netSum.add(info.at(row.tx).net);
            net += info.at(row.tx).net;
        }
    }
    // netSum is refilled here, so later countNet calls keep it as usual.
    if (netSum.holds())
        net = netSum.value();
}

} // namespace kv
