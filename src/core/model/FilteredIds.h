#pragma once

#include <QSet>
#include <QUuid>

#include <array>
#include <cstring>

namespace kv {

// A set of record ids with a small bit set in front: a walk over a long list asks for every record,
// and for nearly all of them the bits answer without a lookup in the set.
class FilteredIds
{
public:
    FilteredIds() = default;
    explicit FilteredIds(const QSet<QUuid>& ids)
        : m_ids(ids)
    {
        for (const QUuid& id : ids)
            mark(id);
    }

    void insert(const QUuid& id)
    {
        m_ids.insert(id);
        mark(id);
    }

    bool contains(const QUuid& id) const
    {
        if (m_ids.isEmpty())
            return false;
        const size_t bit = bitOf(id);
        return (m_bits[bit / 64] & (quint64(1) << (bit % 64))) && m_ids.contains(id);
    }

    qsizetype size() const { return m_ids.size(); }

private:
    void mark(const QUuid& id)
    {
        const size_t bit = bitOf(id);
        m_bits[bit / 64] |= quint64(1) << (bit % 64);
    }

    // The id's bytes folded and mixed: asked for every row of a list, it must cost less than the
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
