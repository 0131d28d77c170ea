/*
 * Keeps the records and a column of four-byte id keys in two TieredLists, place for place, and
 * every change to the list edits both in step. Changes that shift records first call refreshIds(),
 * so the keys of blocks written through references are right before records move between blocks.
 * Look-ups by id read the key column and confirm each match on the record itself.
 */
#include "core/model/TransactionList.h"

#include <algorithm>

namespace kv {

TransactionList::TransactionList(std::initializer_list<Transaction> records)
{
    putAll(QList<Transaction>(records));
}

TransactionList::TransactionList(const QList<Transaction>& records)
{
    putAll(QList<Transaction>(records.cbegin(), records.cend()));
}

TransactionList::TransactionList(QList<Transaction>&& records)
{
    putAll(std::move(records));
}

QList<Transaction> TransactionList::toList() const
{
    QList<Transaction> out;
    out.reserve(size());
    for (const Transaction& tx : *this)
        out.append(tx);
    return out;
}

void TransactionList::append(const TransactionList& other)
{
    reserve(size() + other.size());
    for (const Transaction& tx : other)
        pushBack(Transaction(tx));
}

void TransactionList::insert(qsizetype i, Transaction&& tx)
{
    // Out-of-range places clamp: -3 inserts at the front, size()+5 appends.
    i = std::clamp<qsizetype>(i, 0, size());
    if (i == size()) {
        pushBack(std::move(tx));
        return;
    }
    // Keys of written blocks are refreshed before the shift, since records then cross block
    // boundaries and the per-block written flags would no longer fit them.
    refreshIds();
    m_keys.insert(i, keyOf(tx.id));
    m_records.insert(i, std::move(tx));
}

TransactionList::iterator TransactionList::insert(const_iterator before, const Transaction& tx)
{
    const qsizetype i = before - cbegin();
    insert(i, Transaction(tx));
    return iterator(this, i);
}

void TransactionList::remove(qsizetype i, qsizetype n)
{
    if (n <= 0 || i < 0 || i >= size())
        return;
    refreshIds();
    m_keys.remove(i, n);
    m_records.remove(i, n);
}

Transaction TransactionList::takeAt(qsizetype i)
{
    refreshIds();
    m_keys.takeAt(i);
    return m_records.takeAt(i);
}

TransactionList::iterator TransactionList::erase(const_iterator first, const_iterator last)
{
    const qsizetype i = first - cbegin();
    // The returned iterator is at the first removed place, which now holds what followed the
    // range.
    remove(i, last - first);
    return iterator(this, i);
}

void TransactionList::clear()
{
    m_records.clear();
    m_keys.clear();
    m_written.clear();
}

void TransactionList::resize(qsizetype n)
{
    if (n < size()) {
        truncate(std::max<qsizetype>(n, 0));
        return;
    }
    reserve(n);
    while (size() < n)
        pushBack(Transaction());
}

void TransactionList::move(qsizetype from, qsizetype to)
{
    if (from == to)
        return;
    // Take, then insert into the shortened list: move(1, 3) on A B C D gives A C D B.
    Transaction tx = takeAt(from);
    insert(to, std::move(tx));
}

QList<Transaction> TransactionList::mid(qsizetype pos, qsizetype len) const
{
    // A negative len means to the end; mid(8, 5) on 10 records gives records 8 and 9.
    pos = std::clamp<qsizetype>(pos, 0, size());
    const qsizetype end = len < 0 ? size() : std::min(size(), pos + len);
    QList<Transaction> out;
    out.reserve(end - pos);
    for (qsizetype i = pos; i < end; ++i)
        out.append(at(i));
    return out;
}

qsizetype TransactionList::indexOfId(const QUuid& id, qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    const quint32 key = keyOf(id);
    if (from >= size())
        return -1;
    // Only the block holding from can start partway (first > 0); each later block is read from its
    // first place.
    for (qsizetype b = m_keys.blockOf(from); b < m_keys.blockCount(); ++b) {
        const qsizetype start = m_keys.blockStart(b);
        const qsizetype first = std::max(from, start) - start;
        // A block written through may hold ids its column does not: its records are read.
        if (written(b)) {
            const auto& records = m_records.block(b);
            for (qsizetype k = first; k < records.count(); ++k) {
                if (records.at(k).id == id)
                    return start + k;
            }
            continue;
        }
        const auto& keys = m_keys.block(b);
        // A full block read from its start is scanned in slot order; a partial read or a block
        // that is not full takes the place-by-place loop below.
        if (first == 0 && keys.full()) {
            // The whole block: its slots read straight through, and the first match by place kept.
            const quint32* const ring = keys.slotArray();
            const quint32* const end = ring + keys.count();
            // Slot order need not be place order, so every match is checked and the lowest place
            // kept; keys.count() means none was found.
            qsizetype found = keys.count();
            for (const quint32* s = std::find(ring, end, key); s != end; s = std::find(s + 1, end, key)) {
                const qsizetype place = keys.placeOfSlot(s - ring);
                if (m_records.at(start + place).id == id)
                    found = std::min(found, place);
            }
            if (found < keys.count())
                return start + found;
            continue;
        }
        for (qsizetype k = first; k < keys.count(); ++k) {
            if (keys.at(k) == key && m_records.at(start + k).id == id)
                return start + k;
        }
    }
    return -1;
}

void TransactionList::refreshIds()
{
    if (m_written.isEmpty())
        return;
    // Flags can outnumber blocks once records are removed, so the loop stops at the smaller count.
    for (qsizetype b = 0; b < std::min(m_written.size(), m_records.blockCount()); ++b) {
        if (!m_written.at(b))
            continue;
        const qsizetype start = m_records.blockStart(b);
        const qsizetype count = m_records.block(b).count();
        for (qsizetype k = 0; k < count; ++k) {
            const quint32 key = keyOf(m_records.at(start + k).id);
            // Keys are written only where they differ, so unchanged ids cause no write to the key
            // column.
            if (m_keys.at(start + k) != key)
                m_keys.ref(start + k) = key;
        }
    }
    m_written.clear();
}

void TransactionList::reorder(const std::vector<qsizetype>& order)
{
    refreshIds();
    if (qsizetype(order.size()) != size()) {
        // Not every place: the ones named make a new list.
        TransactionList next;
        next.reserve(qsizetype(order.size()));
        for (const qsizetype i : order)
            next.pushBack(Transaction(at(i)));
        *this = std::move(next);
        return;
    }
    // In place, cycle by cycle: each record moves once and no second list is made, so a sort of a
    // large ledger holds its records once (with one record aside), not twice.
    std::vector<bool> placed(order.size(), false);
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        // A place filled by an earlier cycle, or one keeping its own record, is only marked.
        if (placed[size_t(start)] || order[size_t(start)] == start) {
            placed[size_t(start)] = true;
            continue;
        }
        // Each cycle holds its first record aside, then fills each place from order[place] until
        // it loops back: order 2 0 1 puts record 2 at 0, record 1 at 2, then the aside record 0 at
        // 1.
        Transaction aside = std::move(m_records.ref(start));
        const quint32 asideKey = m_keys.at(start);
        qsizetype to = start;
        for (qsizetype from = order[size_t(to)]; from != start && !placed[size_t(from)]; from = order[size_t(to)]) {
            m_records.ref(to) = std::move(m_records.ref(from));
            m_keys.ref(to) = m_keys.at(from);
            placed[size_t(to)] = true;
            to = from;
        }
        m_records.ref(to) = std::move(aside);
        m_keys.ref(to) = asideKey;
        placed[size_t(to)] = true;
    }
}

TransactionList TransactionList::withRoomFor(qsizetype expected)
{
    TransactionList list;
    list.reserve(expected);
    return list;
}

Transaction& TransactionList::emplaceBack(const Transaction& prototype)
{
    // The reference is to the new last record, taken through operator[], so its block is flagged
    // written.
    append(prototype);
    return (*this)[size() - 1];
}

Transaction TransactionList::takeOrCopy(qsizetype i)
{
    return m_records.moveOut(i);
}

void TransactionList::putAll(QList<Transaction>&& records)
{
    clear();
    // Keys are made while records is still intact, before it is moved into the record column.
    m_keys.reserve(records.size());
    for (const Transaction& tx : std::as_const(records))
        m_keys.append(keyOf(tx.id));
    m_records.putAll(std::move(records));
}

bool operator==(const TransactionList& a, const TransactionList& b)
{
    if (a.size() != b.size())
        return false;
    // Blocks follow a's layout while b is read by place, so lists built differently still compare
    // record by record.
    for (qsizetype block = 0; block < a.m_records.blockCount(); ++block) {
        // A block the two share needs no comparing.
        if (a.m_records.sharesBlock(b.m_records, block))
            continue;
        const qsizetype start = a.m_records.blockStart(block);
        const qsizetype end = start + a.m_records.block(block).count();
        for (qsizetype i = start; i < end; ++i) {
            if (!(a.at(i) == b.at(i)))
                return false;
        }
    }
    return true;
}

bool operator==(const TransactionList& a, const QList<Transaction>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

} // namespace kv
