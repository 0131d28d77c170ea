#pragma once

#include "core/model/PositionIterator.h"
#include "core/model/TieredList.h"

#include <QList>

#include <iterator>
#include <limits>

namespace kv {

struct LedgerRow
{
    int group = 0;
    qsizetype tx = -1; // -1 for the header

    bool operator==(const LedgerRow&) const = default;
};

// The ledger's rows: each day's header, then that day's transactions. A transaction coming or
// going moves the stored position of every row below it, and a day coming or going the day of
// every row below: each block of rows keeps what its rows are shifted by, so such a change
// rewrites the rows of one block and a figure per block below, not every row below.
template <int BlockShift = 10>
class BasicLedgerRowList
{
public:
    using const_iterator = PositionIterator<BasicLedgerRowList, LedgerRow, true, true>;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void reserve(qsizetype n) { m_rows.reserve(n); }
    void clear() { m_rows.clear(); }

    LedgerRow at(qsizetype r) const
    {
        const auto [b, k] = m_rows.locate(r);
        const auto& block = m_rows.block(b);
        return shown(block.at(k), block.tag());
    }
    // Row `r` now shows `row`.
    void set(qsizetype r, const LedgerRow& row) { m_rows.ref(r) = stored(row, frameFor(r)); }
    void append(const LedgerRow& row) { m_rows.append(stored(row, frameFor(size()))); }
    void insert(qsizetype r, const LedgerRow& row) { m_rows.insert(r, stored(row, frameFor(r))); }
    // The rows of [first, last) put in at `r`: a few one by one, more by taking what lies below
    // out once and appending it again after them.
    template <typename It>
    void insert(qsizetype r, It first, It last)
    {
        if (std::distance(first, last) <= 8) {
            for (; first != last; ++first)
                insert(r++, LedgerRow(*first));
            return;
        }
        QList<LedgerRow> below;
        below.reserve(size() - r);
        for (qsizetype k = r; k < size(); ++k)
            below.append(at(k));
        m_rows.truncate(r);
        reserve(size() + qsizetype(std::distance(first, last)) + below.size());
        for (; first != last; ++first)
            append(LedgerRow(*first));
        for (const LedgerRow& row : std::as_const(below))
            append(row);
    }
    // The `n` rows from `r` on go.
    void remove(qsizetype r, qsizetype n) { m_rows.remove(r, n); }

    // Rows from `from` on show stored positions `positions` further and belong to days `groupsBy`
    // further: those of `from`'s block one by one, the blocks below by their figure.
    void shift(qsizetype from, int positions, int groupsBy)
    {
        if (from >= size() || (positions == 0 && groupsBy == 0))
            return;
        auto [first, k] = m_rows.locate(from);
        if (k != 0) {
            const qsizetype end = m_rows.blockStart(first) + m_rows.block(first).count();
            for (qsizetype r = from; r < end; ++r) {
                Stored& row = m_rows.ref(r);
                row.tx += row.tx == kHeader ? 0 : positions;
                row.group += groupsBy;
            }
            ++first;
        }
        for (qsizetype b = first; b < m_rows.blockCount(); ++b) {
            Shift& shift = m_rows.tagOf(b);
            shift.tx += positions;
            shift.group += groupsBy;
        }
    }

    // Where row `r` is kept in memory: for checks that a change left a row where it lay.
    const void* placeOf(qsizetype r) const { return &m_rows.at(r); }

private:
    // Stored positions fit an int: the document's size bound keeps a ledger far below two billion.
    static constexpr int kHeader = std::numeric_limits<int>::min();

    // A row as its block keeps it, before the block's shift; a header keeps no position.
    struct Stored
    {
        int group = 0;
        int tx = kHeader;
    };
    // What a block's rows are shifted by.
    struct Shift
    {
        int tx = 0;
        int group = 0;

        static void carry(Stored& row, const Shift& from, const Shift& to)
        {
            row.tx += row.tx == kHeader ? 0 : from.tx - to.tx;
            row.group += from.group - to.group;
        }
    };

    static LedgerRow shown(const Stored& row, const Shift& shift)
    {
        return LedgerRow{row.group + shift.group, row.tx == kHeader ? -1 : qsizetype(row.tx) + shift.tx};
    }
    static Stored stored(const LedgerRow& row, const Shift& shift)
    {
        return Stored{row.group - shift.group, row.tx < 0 ? kHeader : int(row.tx - shift.tx)};
    }
    // What a row put in at `r` is read against.
    Shift frameFor(qsizetype r) const
    {
        const qsizetype b = m_rows.blockFor(r);
        return b < 0 ? Shift() : m_rows.block(b).tag();
    }

    TieredList<Stored, BlockShift, Shift> m_rows;
};

using LedgerRowList = BasicLedgerRowList<>;

} // namespace kv
