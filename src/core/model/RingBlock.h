#pragma once

#include <QSharedData>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kv {

// A block of a TieredList: up to a capacity (a power of two) of elements in a ring, so that one
// goes in or out at either end without the others moving. Shared between copies of the list until
// one of them writes to it. Only the list's first and last blocks hold fewer than the list's
// block size, and only they grow.
template <typename T>
class RingBlock : public QSharedData
{
public:
    explicit RingBlock(qsizetype capacity)
        : m_capacity(capacity)
        , m_slots(allocate(capacity))
    {
    }
    RingBlock(const RingBlock& other)
        : QSharedData()
        , m_capacity(other.m_capacity)
        , m_slots(allocate(other.m_capacity))
    {
        for (; m_count < other.m_count; ++m_count)
            new (m_slots + m_count) T(other.at(m_count));
    }
    RingBlock& operator=(const RingBlock&) = delete;
    ~RingBlock()
    {
        truncate(0);
        ::operator delete(static_cast<void*>(m_slots), std::align_val_t(alignof(T)));
    }

    qsizetype count() const { return m_count; }
    bool full() const { return m_count == m_capacity; }
    // A full ring's slots hold every element, in the ring's order: a walk that does not care
    // about order reads them straight through.
    const T* slotArray() const { return m_slots; }
    T* slotArray() { return m_slots; }
    // The place in the ring of the element in slot `slot`.
    qsizetype placeOfSlot(qsizetype slot) const { return (slot - m_head) & (m_capacity - 1); }
    const T& at(qsizetype k) const { return m_slots[(m_head + k) & (m_capacity - 1)]; }
    T& at(qsizetype k) { return m_slots[(m_head + k) & (m_capacity - 1)]; }

    // Room is needed (not full()); the shorter side of `k` moves one place.
    void insert(qsizetype k, T&& value)
    {
        if (k < m_count - k) {
            m_head = (m_head + m_capacity - 1) & (m_capacity - 1);
            for (qsizetype j = 0; j < k; ++j)
                relocate(j, j + 1);
        } else {
            for (qsizetype j = m_count; j > k; --j)
                relocate(j, j - 1);
        }
        new (&at(k)) T(std::move(value));
        ++m_count;
    }
    T take(qsizetype k)
    {
        T out(std::move(at(k)));
        at(k).~T();
        if (k < m_count - 1 - k) {
            for (qsizetype j = k; j > 0; --j)
                relocate(j, j - 1);
            m_head = (m_head + 1) & (m_capacity - 1);
        } else {
            for (qsizetype j = k; j < m_count - 1; ++j)
                relocate(j, j + 1);
        }
        --m_count;
        return out;
    }
    void pushFront(T&& value)
    {
        m_head = (m_head + m_capacity - 1) & (m_capacity - 1);
        new (&at(0)) T(std::move(value));
        ++m_count;
    }
    void pushBack(T&& value)
    {
        new (&at(m_count)) T(std::move(value));
        ++m_count;
    }
    T popFront()
    {
        T out(std::move(at(0)));
        at(0).~T();
        m_head = (m_head + 1) & (m_capacity - 1);
        --m_count;
        return out;
    }
    T popBack()
    {
        T out(std::move(at(m_count - 1)));
        at(m_count - 1).~T();
        --m_count;
        return out;
    }
    // The ring moved into `capacity` slots (a larger power of two), its first element first.
    void grow(qsizetype capacity)
    {
        T* const fresh = allocate(capacity);
        for (qsizetype j = 0; j < m_count; ++j)
            std::memcpy(static_cast<void*>(fresh + j), static_cast<const void*>(&at(j)), sizeof(T));
        ::operator delete(static_cast<void*>(m_slots), std::align_val_t(alignof(T)));
        m_slots = fresh;
        m_capacity = capacity;
        m_head = 0;
    }
    void truncate(qsizetype n)
    {
        for (qsizetype j = n; j < m_count; ++j)
            at(j).~T();
        m_count = std::min(m_count, n);
    }

private:
    static T* allocate(qsizetype capacity)
    {
        return static_cast<T*>(::operator new(sizeof(T) * size_t(capacity), std::align_val_t(alignof(T))));
    }
    void relocate(qsizetype to, qsizetype from)
    {
        std::memcpy(static_cast<void*>(&at(to)), static_cast<const void*>(&at(from)), sizeof(T));
    }

    qsizetype m_capacity = 0;
    qsizetype m_head = 0;
    qsizetype m_count = 0;
    T* m_slots = nullptr;
};

} // namespace kv
