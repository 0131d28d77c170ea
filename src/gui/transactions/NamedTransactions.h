#pragma once

#include "core/store/DocumentChange.h"

#include <QSet>
#include <QUuid>

#include <array>
#include <cstring>

namespace kv {

// The transaction ids one change names, with a small bit set in front: walking the whole list,
// most transactions are not named, and the bits say so without a lookup in the set.
class NamedTransactions
{
public:
    explicit NamedTransactions(const DocumentChange& change)
    {
        for (const QSet<QUuid>* set :
             {&change.addedTransactions(), &change.removedTransactions(), &change.changedTransactions()}) {
            for (const QUuid& id : *set) {
                m_ids.insert(id);
                const size_t bit = bitOf(id);
                m_bits[bit / 64] |= quint64(1) << (bit % 64);
            }
        }
    }

    bool contains(const QUuid& id) const
    {
        if (m_ids.isEmpty())
            return false;
        const size_t bit = bitOf(id);
        if (!(m_bits[bit / 64] & (quint64(1) << (bit % 64))))
            return false;
        return m_ids.contains(id);
    }

    // How many ids the change names (an id in two of its sets counts once).
    qsizetype size() const { return m_ids.size(); }

private:
    // The id's bytes folded and mixed: asked for every row of the list, it must cost less than the
    // seeded hash the set uses (ids that collide only cost a lookup).
    static size_t bitOf(const QUuid& id)
    {
        quint64 halves[2];
        static_assert(sizeof(halves) == sizeof(QUuid));
        std::memcpy(halves, &id, sizeof(halves));
        quint64 x = halves[0] ^ (halves[1] * 0x9e3779b97f4a7c15ULL);
        x ^= x >> 31;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 29;
        return size_t(x & 1023);
    }

    std::array<quint64, 16> m_bits{};
    QSet<QUuid> m_ids;
};

} // namespace kv
