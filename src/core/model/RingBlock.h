#pragma once

#include <QSharedData>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kv {

// What a block keeps beside its elements: nothing, for a plain list. A list whose elements are
// read against their block (numbers counted from a figure the block keeps, so that a change of
// every number below a point changes one figure per block) keeps that figure here, and an element
// crossing from one block to another is carried over from the one figure to the other.
struct NoBlockTag
{
    template <typename T>
    static void carry(T& /*element*/, const NoBlockTag& /*from*/, const NoBlockTag& /*to*/)
    {
    }
};

// A block of a TieredList: up to a capacity (a power of two) of elements in a ring, so that one
// goes in or out at either end without the others moving. Shared between copies of the list until
// one of them writes to it. Only the list's first and last blocks hold fewer than the list's
// block size, and only they grow.
template <typename T, typename Tag = NoBlockTag>
class RingBlock : public QSharedData
{
public:
    explicit RingBlock(qsizetype capacity, const Tag& tag = Tag())
        : m_capacity(capacity)
        , m_slots(allocate(capacity))
        , m_tag(tag)
    {
    }
    RingBlock(const RingBlock& other)
        : QSharedData()
        , m_capacity(other.m_capacity)
        , m_slots(allocate(other.m_capacity))
        , m_tag(other.m_tag)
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
    const Tag& tag() const { return m_tag; }
    Tag& tag() { return m_tag; }
    bool full() const { return m_count == m_capacity; }
    // A full ring's slots hold every element, in the ring's order: a walk that does not care
    // about order reads them straight through.
    const T* slotArray() const { return m_slots; }
    // The place in the ring of the element in slot `slot`.
    qsizetype placeOfSlot(qsizetype slot) const { return (slot - m_head) & (m_capacity - 1); }
    const T& at(qsizetype k) const { return m_slots[(m_head + k) & (m_capacity - 1)]; }
    T& at(qsizetype k) { return m_slots[(m_head + k) & (m_capacity - 1)]; }

    // Room is needed (not full()); the shorter side of `k` moves one place.
    void insert(qsizetype k, T&& value)
    {
        if (k < m_count - k) {
            m_head = (m_head + m_capacity - 1) & (m_capacity - 1);
            shiftDown(1, k);
        } else {
            shiftUp(k, m_count - k);
        }
        new (&at(k)) T(std::move(value));
        ++m_count;
    }
    T take(qsizetype k)
    {
        T out(std::move(at(k)));
        at(k).~T();
        if (k < m_count - 1 - k) {
            shiftUp(0, k);
            m_head = (m_head + 1) & (m_capacity - 1);
        } else {
            shiftDown(k + 1, m_count - 1 - k);
        }
        --m_count;
        return out;
    }
    void pushBack(T&& value)
    {
        new (&at(m_count)) T(std::move(value));
        ++m_count;
    }
    // The last element of `above` becomes this block's first, by its bytes (this block has room).
    void takeLastOf(RingBlock& above)
    {
        m_head = (m_head + m_capacity - 1) & (m_capacity - 1);
        std::memcpy(static_cast<void*>(&at(0)), static_cast<const void*>(&above.at(above.m_count - 1)), sizeof(T));
        --above.m_count;
        ++m_count;
        Tag::carry(at(0), above.m_tag, m_tag);
    }
    // The first element of `below` becomes this block's last, by its bytes (this block has room).
    void takeFirstOf(RingBlock& below)
    {
        std::memcpy(static_cast<void*>(&at(m_count)), static_cast<const void*>(&below.at(0)), sizeof(T));
        below.m_head = (below.m_head + 1) & (below.m_capacity - 1);
        --below.m_count;
        ++m_count;
        Tag::carry(at(m_count - 1), below.m_tag, m_tag);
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
    qsizetype slotOf(qsizetype k) const { return (m_head + k) & (m_capacity - 1); }
    // The `n` elements from place `from` on move one place towards the head, by their bytes, a
    // stretch of the ring that wraps round in no more than three moves.
    void shiftDown(qsizetype from, qsizetype n)
    {
        for (qsizetype done = 0; done < n;) {
            const qsizetype source = slotOf(from + done);
            const qsizetype target = slotOf(from + done - 1);
            const qsizetype run = std::min({n - done, m_capacity - source, m_capacity - target});
            std::memmove(static_cast<void*>(m_slots + target), static_cast<const void*>(m_slots + source),
                         sizeof(T) * size_t(run));
            done += run;
        }
    }
    // The `n` elements from place `from` on move one place away from the head, the last first.
    void shiftUp(qsizetype from, qsizetype n)
    {
        for (qsizetype done = 0; done < n;) {
            const qsizetype source = slotOf(from + n - 1 - done);
            const qsizetype target = slotOf(from + n - done);
            const qsizetype run = std::min({n - done, source + 1, target + 1});
            std::memmove(static_cast<void*>(m_slots + target - run + 1),
                         static_cast<const void*>(m_slots + source - run + 1), sizeof(T) * size_t(run));
            done += run;
        }
    }

    qsizetype m_capacity = 0;
    qsizetype m_head = 0;
    qsizetype m_count = 0;
    T* m_slots = nullptr;
    [[no_unique_address]] Tag m_tag;
};

} // namespace kv
