/*
 * Keeps one list's ids in a flat table, probed linearly and held at most half full, and gives
 * repeated ids replacements derived by name from the id and its occurrence.
 */
#include "core/model/RepeatedIds.h"

#include <cstring>
#include <utility>

namespace kv::detail {
namespace {

void idHalves(const QUuid& id, quint64& high, quint64& low)
{
    // The two halves together hold every byte of the id, so equal halves mean equal ids.
    high = quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3;
    std::memcpy(&low, id.data4, sizeof low);
}

// Spreads ids that differ in a few bits (hand-made or sequential ones) over the whole table.
size_t mixedHash(quint64 high, quint64 low)
{
    quint64 h = high ^ (low * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return size_t(h);
}

} // namespace

IdSet::IdSet(qsizetype expected)
{
    // A power of two, so find() can mask rather than divide: 100 expected ids give 256 slots.
    size_t capacity = 16;
    while (capacity < size_t(expected) * 2)
        capacity <<= 1;
    m_slots.resize(capacity);
}

size_t IdSet::find(quint64 high, quint64 low) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = mixedHash(high, low) & mask;
    while (m_slots[at].used() && (m_slots[at].high != high || m_slots[at].low != low))
        at = (at + 1) & mask;
    return at;
}

bool IdSet::insert(const QUuid& id)
{
    quint64 high = 0;
    quint64 low = 0;
    idHalves(id, high, low);
    // The null id marks an empty slot, so it lives in the flag; exchange reports whether it was
    // set before.
    if (high == 0 && low == 0)
        return !std::exchange(m_hasNull, true);
    Slot& slot = m_slots[find(high, low)];
    if (slot.used())
        return false;
    slot = Slot{high, low};
    if (++m_count * 2 > m_slots.size())
        grow();
    return true;
}

bool IdSet::contains(const QUuid& id) const
{
    quint64 high = 0;
    quint64 low = 0;
    idHalves(id, high, low);
    if (high == 0 && low == 0)
        return m_hasNull;
    return m_slots[find(high, low)].used();
}

void IdSet::grow()
{
    // Each entry is placed again under the doubled mask; m_count stays as it was.
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot& slot : old) {
        if (slot.used())
            m_slots[find(slot.high, slot.low)] = slot;
    }
}

QUuid idForRepeat(const QUuid& repeated, int occurrence, const IdSet& taken)
{
    static const QUuid kRepeatsNamespace(QStringLiteral("{6F1C3E2A-9B47-4D5E-8A21-3C9D7B0E5F14}"));
    const QByteArray stem = repeated.toByteArray(QUuid::WithoutBraces) + '/';
    // Counting up from the occurrence until an id is free keeps the result the same for the same
    // inputs.
    for (int n = occurrence;; ++n) {
        const QUuid id = QUuid::createUuidV5(kRepeatsNamespace, stem + QByteArray::number(n));
        if (!taken.contains(id))
            return id;
    }
}

} // namespace kv::detail
