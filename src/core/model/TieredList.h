#pragma once

#include "core/model/PositionIterator.h"
#include "core/model/RingBlock.h"

#include <QList>
#include <QSharedDataPointer>
#include <QTypeInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace kv {

// A list for long sequences changed in their middle (the ledger's transactions, and what the
// ledger keeps beside each): the elements sit in blocks of kBlock, every block full but the first
// and the last, each block a ring. A position's block is found by a shift, as a flat list's element
// by an index, so a pass by position costs what it costs over a flat list; an element put in or
// taken out in the middle moves the elements of its own block on its shorter side and one element
// per block between it and the nearer end, where a flat list moved every element below. At either
// end (the newest transaction, at the top) it moves none. A copy of the list shares its blocks until one
// of the two writes to one. Elements are moved by their bytes (relocatable, as Qt's lists assume).
// Each block may keep a figure its elements are read against (`Tag`, none by default): an element
// carried from one block to another is then carried over from the one figure to the other, and a
// value put in at a position is read against the figure of the block that holds it (blockFor()).
template <typename T, int Shift = 10, typename Tag = NoBlockTag>
class TieredList
{
public:
    static constexpr qsizetype kBlock = qsizetype(1) << Shift;
    static constexpr qsizetype kMask = kBlock - 1;
    static_assert(QTypeInfo<T>::isRelocatable, "elements are moved by their bytes");

    using Block = RingBlock<T, Tag>;

    using const_iterator = PositionIterator<TieredList, T, true>;

    TieredList() = default;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    qsizetype blockCount() const { return m_blocks.size(); }
    const Block& block(qsizetype b) const { return *m_blocks.at(b); }
    // The figure block `b` reads its elements against, as this list's own.
    Tag& tagOf(qsizetype b) { return writable(b).tag(); }
    // The block whose figure an element put in at `i` is read against: the one holding `i`, or the
    // last for one appended (none, -1, in an empty list).
    qsizetype blockFor(qsizetype i) const { return i < m_size ? blockOf(i) : m_blocks.size() - 1; }

    // The block holding position `i`, where block `b` begins, and the block and place of `i`.
    qsizetype blockOf(qsizetype i) const { return (i + m_front) >> Shift; }
    qsizetype blockStart(qsizetype b) const { return b == 0 ? 0 : (b << Shift) - m_front; }
    std::pair<qsizetype, qsizetype> locate(qsizetype i) const
    {
        const qsizetype g = i + m_front;
        const qsizetype b = g >> Shift;
        return {b, b == 0 ? i : g & kMask};
    }

    const T& at(qsizetype i) const
    {
        const auto [b, k] = locate(i);
        return m_blocks.at(b)->at(k);
    }
    // The element as this list's own: its block is copied first if another list shares it.
    T& ref(qsizetype i)
    {
        const auto [b, k] = locate(i);
        return writable(b).at(k);
    }
    // The element moved out where this list alone holds its block (it is left moved-from), copied
    // where another list shares it: a block is never copied only to be moved from.
    T moveOut(qsizetype i)
    {
        const auto [b, k] = locate(i);
        if (m_blocks.isDetached() && m_blocks.at(b)->ref.loadRelaxed() == 1)
            return std::move(m_blocks[b].data()->at(k));
        return m_blocks.at(b)->at(k);
    }
    const T& operator[](qsizetype i) const { return at(i); }
    T& operator[](qsizetype i) { return ref(i); }
    const T& constLast() const { return at(m_size - 1); }

    // Room for `n` elements in all: a block started while fewer are held is made only as large as
    // what is still expected, so a short list does not take a whole block.
    void reserve(qsizetype n)
    {
        m_expected = std::max(m_expected, n);
        m_blocks.reserve(n / kBlock + 1);
    }

    void append(const T& value) { append(T(value)); }
    void insert(qsizetype i, const T& value) { insert(i, T(value)); }
    void removeAt(qsizetype i) { takeAt(i); }
    // The elements of [first, last) put in at `i`: a few one by one, more by moving what lies below
    // out once and back after them (so not where blocks keep a figure: what lies below would come
    // back read against other blocks').
    template <typename It>
    void insert(qsizetype i, It first, It last) requires std::is_empty_v<Tag>
    {
        const qsizetype n = qsizetype(std::distance(first, last));
        if (n <= 8) {
            for (; first != last; ++first)
                insert(i++, T(*first));
            return;
        }
        QList<T> below;
        below.reserve(m_size - i);
        for (qsizetype k = i; k < m_size; ++k)
            below.append(std::move(ref(k)));
        truncate(i);
        reserve(m_size + n + below.size());
        for (; first != last; ++first)
            append(T(*first));
        for (T& value : below)
            append(std::move(value));
    }
    void removeLast() { truncate(m_size - 1); }

    void append(T&& value)
    {
        if (m_blocks.isEmpty())
            m_blocks.append(QSharedDataPointer<Block>(new Block(newBlockCapacity())));
        else if (m_blocks.constLast()->count() == kBlock)
            m_blocks.append(QSharedDataPointer<Block>(new Block(newBlockCapacity(), m_blocks.constLast()->tag())));
        Block& last = writable(m_blocks.size() - 1);
        roomIn(last);
        last.pushBack(std::move(value));
        ++m_size;
        settle();
    }

    // The elements from `i` on move one place down: those of its block on its shorter side, then
    // one per block towards the nearer end of the list. `value` is read as block `blockFor(i)`
    // reads its elements.
    void insert(qsizetype i, T&& value)
    {
        if (i >= m_size) {
            append(std::move(value));
            return;
        }
        const auto [b, k] = locate(i);
        const qsizetype last = m_blocks.size() - 1;
        ++m_size;
        if (m_blocks.at(b)->count() < kBlock) {
            // The first or the last block, with room.
            Block& block = writable(b);
            roomIn(block);
            block.insert(k, std::move(value));
        } else if (b <= last - b) {
            // The first element of the block goes to the end of the one above, and so on up.
            const qsizetype at = makeRoomAbove(b);
            Block& above = writable(at - 1);
            Block& block = writable(at);
            if (k == 0) {
                Tag::carry(value, block.tag(), above.tag());
                above.pushBack(std::move(value));
            } else {
                above.takeFirstOf(block);
                block.insert(k - 1, std::move(value));
            }
        } else {
            // The last element of the block goes to the start of the one below, and so on down.
            makeRoomBelow(b);
            Block& block = writable(b);
            writable(b + 1).takeLastOf(block);
            block.insert(k, std::move(value));
        }
        settle();
    }

    // The elements below `i` move one place up: those of its block on its shorter side, then one
    // per block from the nearer end of the list.
    T takeAt(qsizetype i)
    {
        const auto [b, k] = locate(i);
        const qsizetype last = m_blocks.size() - 1;
        Block* block = &writable(b);
        T out = block->take(k);
        --m_size;
        if (b == 0 || b == last) {
            if (block->count() == 0)
                m_blocks.remove(b);
        } else if (b <= last - b) {
            for (qsizetype c = b - 1; c >= 0; --c) {
                Block* up = &writable(c);
                block->takeLastOf(*up);
                block = up;
            }
            if (block->count() == 0)
                m_blocks.removeFirst();
        } else {
            for (qsizetype c = b + 1; c <= last; ++c) {
                Block* down = &writable(c);
                block->takeFirstOf(*down);
                block = down;
            }
            if (block->count() == 0)
                m_blocks.removeLast();
        }
        settle();
        return out;
    }

    // The `n` elements from `i` on go; those below move up by `n`, each once.
    void remove(qsizetype i, qsizetype n)
    {
        n = std::min(n, m_size - i);
        if (n <= 0)
            return;
        if (n <= 4) {
            for (qsizetype k = 0; k < n; ++k)
                takeAt(i);
            return;
        }
        for (qsizetype read = i + n; read < m_size; ++read) {
            T& to = ref(read - n);
            to = std::move(ref(read));
            if constexpr (!std::is_empty_v<Tag>)
                Tag::carry(to, m_blocks.at(blockOf(read))->tag(), m_blocks.at(blockOf(read - n))->tag());
        }
        truncate(m_size - n);
    }

    // Keeps the first `n` elements.
    void truncate(qsizetype n)
    {
        while (m_size > n) {
            const qsizetype last = m_blocks.size() - 1;
            const qsizetype held = m_blocks.at(last)->count();
            const qsizetype drop = std::min(held, m_size - n);
            if (drop == held)
                m_blocks.removeLast();
            else
                writable(last).truncate(held - drop);
            m_size -= drop;
        }
        settle();
    }

    // Keeps the first `n` elements, or adds default ones up to `n`.
    void resize(qsizetype n)
    {
        if (n <= m_size) {
            truncate(n);
            return;
        }
        reserve(n);
        while (m_size < n)
            append(T());
    }

    void clear()
    {
        m_blocks.clear();
        m_size = 0;
        m_front = 0;
        m_expected = 0;
    }

    // The elements of `values`, in order, as the whole list.
    void putAll(QList<T>&& values)
    {
        clear();
        reserve(values.size());
        const bool own = values.isDetached();
        for (qsizetype k = 0; k < values.size(); ++k)
            append(own ? std::move(values[k]) : T(std::as_const(values).at(k)));
        values.clear();
    }

    // Whether no other list shares this one's blocks: a write anywhere then copies nothing.
    bool ownsEveryBlock() const
    {
        return m_blocks.isDetached() && std::all_of(m_blocks.cbegin(), m_blocks.cend(),
                                                    [](const auto& block) { return block->ref.loadRelaxed() == 1; });
    }
    // Copies every block still shared with another list, so that no later write here copies one.
    void ownEveryBlock()
    {
        for (QSharedDataPointer<Block>& block : m_blocks)
            block.detach();
    }
    bool isSharedWith(const TieredList& other) const { return m_blocks.isSharedWith(other.m_blocks); }
    const void* constPlaces() const { return m_blocks.constData(); }
    bool isDetached() const { return m_blocks.isDetached(); }
    // Whether block `b` is the same block (not a copy) in both lists, at the same positions.
    bool sharesBlock(const TieredList& other, qsizetype b) const
    {
        return m_front == other.m_front && b < other.m_blocks.size() &&
               m_blocks.at(b).constData() == other.m_blocks.at(b).constData();
    }

private:
    Block& writable(qsizetype b) { return *m_blocks[b].data(); }
    // Room at the end of block `b - 1`, made by the first element of each block above `b` going to
    // the end of the block above it, up to the first block, or a new first block when that one is
    // full too (every block between is). Returns where block `b` is now.
    qsizetype makeRoomAbove(qsizetype b)
    {
        qsizetype c = 0;
        if (m_blocks.at(0)->count() == kBlock) {
            m_blocks.prepend(
                QSharedDataPointer<Block>(new Block(std::min<qsizetype>(kBlock, 16), m_blocks.at(0)->tag())));
            ++b;
        }
        roomIn(writable(c));
        for (; c < b - 1; ++c)
            writable(c).takeFirstOf(writable(c + 1));
        return b;
    }
    // Room at the start of block `b + 1`, made by the last element of each block below `b` going to
    // the start of the block below it, down to the last block, or a new last block when that one
    // is full too (every block between is).
    void makeRoomBelow(qsizetype b)
    {
        qsizetype c = m_blocks.size() - 1;
        if (m_blocks.constLast()->count() == kBlock) {
            m_blocks.append(QSharedDataPointer<Block>(new Block(newBlockCapacity(), m_blocks.constLast()->tag())));
            ++c;
        }
        roomIn(writable(c));
        for (; c > b + 1; --c)
            writable(c).takeLastOf(writable(c - 1));
    }
    // Makes room in a block that holds fewer than kBlock elements in a full ring.
    static void roomIn(Block& block)
    {
        if (block.full())
            block.grow(std::min(kBlock, 2 * block.count()));
    }
    // The first block may hold fewer than kBlock: positions count from its first element.
    void settle() { m_front = m_blocks.isEmpty() ? 0 : kBlock - m_blocks.constFirst()->count(); }
    qsizetype newBlockCapacity() const
    {
        const qsizetype coming = std::max<qsizetype>(m_expected - m_size, 1);
        return m_size >= kBlock || coming >= kBlock ? kBlock : std::max<qsizetype>(4, std::bit_ceil(size_t(coming)));
    }

    QList<QSharedDataPointer<Block>> m_blocks;
    qsizetype m_size = 0;
    qsizetype m_front = 0;    // how many the first block lacks of kBlock
    qsizetype m_expected = 0; // how many elements reserve() was told of
};

} // namespace kv
