#pragma once

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace kv {

// A map from transaction ids to a small value, for the figures that index every transaction: one
// array of slots (open addressing, linear probing) instead of a node per id, so that indexing
// 100,000 transactions takes a few allocations and a pass, not one allocation per id.
template <typename T>
class IdMap
{
public:
    // Room for `count` ids without growing.
    void reserve(size_t count)
    {
        size_t capacity = 16;
        while (capacity * 3 < count * 4) // at most three quarters full
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    void clear()
    {
        m_slots.clear();
        m_size = 0;
        m_null.reset();
    }

    size_t size() const { return m_size + (m_null ? 1 : 0); }

    // Adds the id with `value`; false, changing nothing, when the id is there already.
    bool emplace(const QUuid& id, T value)
    {
        if (id.isNull()) {
            if (m_null)
                return false;
            m_null = value;
            return true;
        }
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        size_t i = home(id);
        while (!m_slots[i].id.isNull()) {
            if (m_slots[i].id == id)
                return false;
            i = (i + 1) & (m_slots.size() - 1);
        }
        m_slots[i] = {id, std::move(value)};
        ++m_size;
        return true;
    }

    // The value of the id; null when it is not there.
    const T* find(const QUuid& id) const
    {
        if (id.isNull())
            return m_null ? &*m_null : nullptr;
        if (m_slots.empty())
            return nullptr;
        for (size_t i = home(id); !m_slots[i].id.isNull(); i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].id == id)
                return &m_slots[i].value;
        }
        return nullptr;
    }

    // Removes the id and gives its value; none when it was not there.
    std::optional<T> take(const QUuid& id)
    {
        if (id.isNull())
            return std::exchange(m_null, std::nullopt);
        if (m_slots.empty())
            return std::nullopt;
        const size_t mask = m_slots.size() - 1;
        size_t i = home(id);
        while (m_slots[i].id != id) {
            if (m_slots[i].id.isNull())
                return std::nullopt;
            i = (i + 1) & mask;
        }
        std::optional<T> value = std::move(m_slots[i].value);
        // Moves back every later slot of the run that its home allows, so that no search meets a
        // gap before its id.
        for (size_t next = (i + 1) & mask; !m_slots[next].id.isNull(); next = (next + 1) & mask) {
            const size_t want = home(m_slots[next].id);
            const bool movable = i <= next ? (want <= i || want > next) : (want <= i && want > next);
            if (movable) {
                m_slots[i] = std::move(m_slots[next]);
                i = next;
            }
        }
        m_slots[i] = Slot{};
        --m_size;
        return value;
    }

private:
    struct Slot
    {
        QUuid id; // null: empty
        T value{};
    };

    size_t home(const QUuid& id) const
    {
        const quint64 a = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | id.data3;
        quint64 b = 0;
        for (int i = 0; i < 8; ++i)
            b = (b << 8) | id.data4[i];
        const quint64 mixed = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return size_t(mixed >> 32) & (m_slots.size() - 1);
    }

    void rehash(size_t capacity)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_size = 0;
        for (Slot& slot : old) {
            if (slot.id.isNull())
                continue;
            size_t i = home(slot.id);
            while (!m_slots[i].id.isNull())
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(slot);
            ++m_size;
        }
    }

    std::vector<Slot> m_slots; // power-of-two size
    size_t m_size = 0;         // ids in m_slots
    std::optional<T> m_null;   // the null id has no slot: a null id marks an empty one
};

} // namespace kv
