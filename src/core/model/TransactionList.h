#pragma once

#include "core/model/PositionIterator.h"
#include "core/model/TieredList.h"
#include "core/model/Transaction.h"

#include <QList>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv {

// The document's transactions, newest first, read and written as a QList<Transaction> is. A large
// ledger changes in its middle (a transaction deleted, or brought back by Undo): the records are
// held in a TieredList, so such a change moves the records of one block and one record per block
// between it and the nearer end, where one flat list moved half the ledger, while a record is
// still found by its position at once. A copy of the list (a snapshot for a worker) shares the blocks, and a block is
// copied only when either list writes to it. Beside the records runs a column with four bytes of
// each id: a record looked up by id is found by reading that column, not the records above it.
class TransactionList
{
    using Records = TieredList<Transaction>;
    using Keys = TieredList<quint32>;

public:
    static constexpr qsizetype kBlock = Records::kBlock;

    using value_type = Transaction;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = Transaction&;
    using const_reference = const Transaction&;
    using pointer = Transaction*;
    using const_pointer = const Transaction*;

    // The writing form is handed out only by mutableBegin(), which counts every id as possibly
    // changed.
    using const_iterator = PositionIterator<TransactionList, Transaction, true>;
    using iterator = PositionIterator<TransactionList, Transaction, false>;

    TransactionList() = default;
    TransactionList(std::initializer_list<Transaction> records);
    // A plain list of records becomes a ledger list by copying each record once.
    TransactionList(const QList<Transaction>& records); // NOLINT(google-explicit-constructor): read as a QList
    TransactionList(QList<Transaction>&& records);      // NOLINT(google-explicit-constructor)
    template <typename It>
    requires std::input_iterator<It> TransactionList(It first, It last)
    {
        QList<Transaction> records;
        for (; first != last; ++first)
            records.append(*first);
        putAll(std::move(records));
    }

    // The records as one plain list (a copy of each).
    QList<Transaction> toList() const;

    qsizetype size() const { return m_records.size(); }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }

    const Transaction& at(qsizetype i) const { return m_records.at(i); }
    const Transaction& operator[](qsizetype i) const { return at(i); }
    Transaction& operator[](qsizetype i)
    {
        markWritten(m_records.blockOf(i));
        return m_records.ref(i);
    }
    Transaction value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : Transaction(); }
    Transaction value(qsizetype i, const Transaction& fallback) const
    {
        return i >= 0 && i < size() ? at(i) : fallback;
    }
    const Transaction& first() const { return at(0); }
    const Transaction& last() const { return at(size() - 1); }
    const Transaction& constFirst() const { return at(0); }
    const Transaction& constLast() const { return at(size() - 1); }
    const Transaction& front() const { return at(0); }
    const Transaction& back() const { return at(size() - 1); }
    Transaction& first() { return (*this)[0]; }
    Transaction& last() { return (*this)[size() - 1]; }
    Transaction& front() { return (*this)[0]; }
    Transaction& back() { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    // Range-for over a list the caller may change still reads (const iteration): a record is
    // written through operator[] or changeEach(), never by a loop meant only to read, which would
    // copy every block still shared with another list.
    template <typename Change>
    void changeEach(Change&& change)
    {
        markEveryBlockWritten();
        for (qsizetype i = 0; i < size(); ++i)
            change(m_records.ref(i));
    }
    // For algorithms that rearrange or rewrite the records in place.
    iterator mutableBegin()
    {
        markEveryBlockWritten();
        return iterator(this, 0);
    }
    iterator mutableEnd() { return iterator(this, size()); }

    void append(const Transaction& tx) { insert(size(), Transaction(tx)); }
    void append(Transaction&& tx) { insert(size(), std::move(tx)); }
    void append(const TransactionList& other);
    TransactionList& operator<<(const Transaction& tx) { return append(tx), *this; }
    TransactionList& operator+=(const Transaction& tx) { return append(tx), *this; }
    void push_back(const Transaction& tx) { append(tx); }
    void push_back(Transaction&& tx) { append(std::move(tx)); }
    void prepend(const Transaction& tx) { insert(0, Transaction(tx)); }
    void prepend(Transaction&& tx) { insert(0, std::move(tx)); }
    void insert(qsizetype i, const Transaction& tx) { insert(i, Transaction(tx)); }
    void insert(qsizetype i, Transaction&& tx);
    iterator insert(const_iterator before, const Transaction& tx);

    void remove(qsizetype i, qsizetype n = 1);
    void removeAt(qsizetype i) { remove(i, 1); }
    void removeFirst() { remove(0, 1); }
    void removeLast() { remove(size() - 1, 1); }
    Transaction takeAt(qsizetype i);
    Transaction takeFirst() { return takeAt(0); }
    Transaction takeLast() { return takeAt(size() - 1); }
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    template <typename Predicate>
    qsizetype removeIf(Predicate pred)
    {
        return compact([&](const Transaction& tx) { return pred(tx); }, 0, nullptr);
    }
    void clear();
    void reserve(qsizetype n)
    {
        m_records.reserve(n);
        m_keys.reserve(n);
    }
    // Shrinks to `n` records, or grows with new ones.
    void resize(qsizetype n);
    // Moves the record at `from` to `to`, those between shifting one place towards `from`.
    void move(qsizetype from, qsizetype to);

    // The records from `pos` on, at most `len` of them, as a plain list.
    QList<Transaction> mid(qsizetype pos, qsizetype len = -1) const;

    // The first record from `from` on whose id is `id`, or -1. The list's own (non-const) look-up
    // first reads the ids of records handed out for writing back into the column.
    qsizetype indexOfId(const QUuid& id, qsizetype from = 0) const;
    qsizetype indexOfId(const QUuid& id, qsizetype from = 0)
    {
        refreshIds();
        return std::as_const(*this).indexOfId(id, from);
    }
    // The record with `id`, looked for first at `near`, where the caller saw it last (a row's stored
    // position), then through the whole list; -1 when none has it.
    qsizetype indexOfIdNear(const QUuid& id, qsizetype near) const
    {
        return near >= 0 && near < size() && at(near).id == id ? near : indexOfId(id);
    }
    qsizetype indexOfIdNear(const QUuid& id, qsizetype near)
    {
        return near >= 0 && near < size() && std::as_const(*this).at(near).id == id ? near : indexOfId(id);
    }
    // Reads the id of every record that may have changed through a reference back into the column.
    void refreshIds();

    // Sorts stably by `less`. A list whose part before `sortedUpTo` is in order already sorts only
    // the rest and merges it in: the same order, without sorting what is in order.
    template <typename Less>
    void stableSort(Less less, qsizetype sortedUpTo = 0)
    {
        // The places are sorted, not the records: each record then moves once, into the new order.
        std::vector<qsizetype> order(static_cast<size_t>(size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        const auto byRecord = [&](qsizetype x, qsizetype y) { return less(at(x), at(y)); };
        const auto mid = order.begin() + std::clamp<qsizetype>(sortedUpTo, 0, size());
        if (mid != order.begin() && std::is_sorted(order.begin(), mid, byRecord)) {
            std::stable_sort(mid, order.end(), byRecord);
            std::inplace_merge(order.begin(), mid, order.end(), byRecord);
        } else {
            std::stable_sort(order.begin(), order.end(), byRecord);
        }
        if (!std::is_sorted(order.cbegin(), order.cend()))
            reorder(order);
    }

    // Merges `batch` in, both newest first by `less`: each arrival after every stored record it is
    // not before and after the arrivals before it in `batch` (what appending and sorting stably
    // gives). Returns where the first arrival now is; nothing above it moves.
    template <typename Less>
    qsizetype mergeIn(TransactionList batch, Less less)
    {
        if (batch.isEmpty())
            return size();
        refreshIds();
        const qsizetype first = std::upper_bound(cbegin(), cend(), batch.at(0), less) - cbegin();
        // Room at the end, then merged from the back in place: the records below the first arrival
        // move once each, the ones above it not at all.
        const Transaction placeholder = batch.at(0);
        qsizetype from = size() - 1;
        qsizetype next = batch.size() - 1;
        reserve(size() + batch.size());
        for (qsizetype k = 0; k < batch.size(); ++k)
            pushBack(Transaction(placeholder));
        for (qsizetype to = size() - 1; next >= 0; --to) {
            if (from >= 0 && less(batch.at(next), at(from))) {
                m_records.ref(to) = std::move(m_records.ref(from));
                m_keys.ref(to) = m_keys.at(from);
                --from;
            } else {
                m_keys.ref(to) = keyOf(batch.at(next).id);
                m_records.ref(to) = batch.takeOrCopy(next);
                --next;
            }
        }
        return first;
    }
    // Takes out the records from `from` on that `pred` picks, keeping the order of the rest; they
    // come back in list order. `expected`: about how many will go. When that is most of those from
    // `from` on (a whole ledger selected and deleted), the ones that go stay where they are, closed
    // up, and become the list handed back, while the fewer that stay move to a new list: a record
    // moved costs more than one looked at.
    template <typename Predicate>
    TransactionList takeIf(Predicate pred, qsizetype from = 0, qsizetype expected = 0)
    {
        TransactionList taken;
        from = std::max<qsizetype>(from, 0);
        if (expected <= (size() - from) / 2) {
            compact([&](const Transaction& tx) { return pred(tx); }, from, &taken);
            return taken;
        }
        refreshIds();
        TransactionList kept;
        kept.reserve(size() - std::min(expected, size() - from));
        for (qsizetype i = 0; i < from; ++i)
            kept.pushBack(takeOrCopy(i));
        qsizetype write = 0;
        for (qsizetype read = from; read < size(); ++read) {
            if (!pred(at(read))) {
                kept.pushBack(takeOrCopy(read));
                continue;
            }
            if (read != write) {
                m_records.ref(write) = std::move(m_records.ref(read));
                m_keys.ref(write) = m_keys.at(read);
            }
            ++write;
        }
        truncate(write);
        taken = std::exchange(*this, std::move(kept));
        return taken;
    }
    // The records at places `order` (each once), in that order.
    void reorder(const std::vector<qsizetype>& order);

    // An empty list with room for `expected` records.
    static TransactionList withRoomFor(qsizetype expected);
    // Room for `more` records behind the last.
    void reserveMore(qsizetype more) { reserve(size() + more); }
    // A new record put at the end, for a reader to fill in.
    Transaction& emplaceBack(const Transaction& prototype);

    // Where the list's blocks are listed: whether a change swapped in another list.
    const void* constPlaces() const { return m_records.constPlaces(); }
    bool isDetached() const { return m_records.isDetached(); }
    // Whether no other list shares this one's blocks: a write to any record then copies nothing.
    bool ownsEveryBlock() const { return m_records.ownsEveryBlock() && m_keys.ownsEveryBlock(); }
    bool isSharedWith(const TransactionList& other) const { return m_records.isSharedWith(other.m_records); }
    // Copies every block still shared with another list, so that no later write here copies one.
    void ownEveryBlock()
    {
        m_records.ownEveryBlock();
        m_keys.ownEveryBlock();
    }

    friend bool operator==(const TransactionList& a, const TransactionList& b);
    friend bool operator!=(const TransactionList& a, const TransactionList& b) { return !(a == b); }
    friend bool operator==(const TransactionList& a, const QList<Transaction>& b);
    friend bool operator==(const QList<Transaction>& a, const TransactionList& b) { return b == a; }

private:
    // Four bytes mixed from all sixteen of the id: a look-up reads as little as it can, and two ids
    // with the same key are told apart by the records themselves.
    static quint32 keyOf(const QUuid& id)
    {
        const quint64 high = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | quint64(id.data3);
        quint64 low = 0;
        std::memcpy(&low, id.data4, sizeof low);
        const quint64 mixed = high ^ (low * 0x9E3779B97F4A7C15ULL);
        return quint32(mixed ^ (mixed >> 32));
    }
    // Block `b`'s records may have been written through a reference: their ids are read again
    // before the column is relied on.
    void markWritten(qsizetype b)
    {
        if (m_written.size() <= b)
            m_written.resize(b + 1, false);
        m_written[b] = true;
    }
    void markEveryBlockWritten() { m_written.fill(true, m_records.blockCount()); }
    bool written(qsizetype b) const { return b < m_written.size() && m_written.at(b); }
    void pushBack(Transaction&& tx)
    {
        m_keys.append(keyOf(tx.id));
        m_records.append(std::move(tx));
    }
    // Record `i` of this list moved out if no other list shares its block, copied if one does.
    Transaction takeOrCopy(qsizetype i);
    void truncate(qsizetype n)
    {
        m_records.truncate(n);
        m_keys.truncate(n);
    }
    // The records from `from` on that `pick` picks go (into `taken` if given); the rest close up,
    // each moved once. Returns how many went.
    template <typename Pick>
    qsizetype compact(Pick pick, qsizetype from, TransactionList* taken)
    {
        refreshIds();
        qsizetype write = std::max<qsizetype>(from, 0);
        while (write < size() && !pick(at(write)))
            ++write;
        const qsizetype firstPicked = write;
        for (qsizetype read = firstPicked; read < size(); ++read) {
            if (pick(at(read))) {
                if (taken)
                    taken->pushBack(takeOrCopy(read));
                continue;
            }
            if (read != write) {
                m_records.ref(write) = std::move(m_records.ref(read));
                m_keys.ref(write) = m_keys.at(read);
            }
            ++write;
        }
        const qsizetype gone = size() - write;
        truncate(write);
        return gone;
    }
    // The records as the whole list.
    void putAll(QList<Transaction>&& records);

    Records m_records;
    Keys m_keys;           // keyOf() each record's id, place for place
    QList<bool> m_written; // per block: ids may have changed through a reference (empty: none)
};

} // namespace kv
