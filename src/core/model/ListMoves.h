#pragma once

#include <QList>
#include <QTypeInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <utility>

// Records of a long list moved past a few others by their bytes: the ledger's lists hold records
// the container itself relocates with memmove (Q_RELOCATABLE_TYPE), and moving a hundred thousand
// of them one by one, each through its move assignment, costs several times as much.
namespace kv::listmoves {

// What std::rotate(begin + first, begin + middle, begin + last) does: [middle, last) comes before
// [first, middle), each keeping its order. The shorter side is held aside, the longer one moved.
template <typename T>
void rotate(QList<T>& list, qsizetype first, qsizetype middle, qsizetype last)
{
    const qsizetype left = middle - first;
    const qsizetype right = last - middle;
    if (left <= 0 || right <= 0)
        return;
    if constexpr (!QTypeInfo<T>::isRelocatable) {
        std::rotate(list.begin() + first, list.begin() + middle, list.begin() + last);
    } else {
        T* const d = list.data();
        const qsizetype held = std::min(left, right);
        QVarLengthArray<char, 4096> aside(held * qsizetype(sizeof(T)));
        void* const store = aside.data();
        if (left <= right) {
            std::memcpy(store, static_cast<const void*>(d + first), size_t(left) * sizeof(T));
            std::memmove(static_cast<void*>(d + first), static_cast<const void*>(d + middle),
                         size_t(right) * sizeof(T));
            std::memcpy(static_cast<void*>(d + first + right), store, size_t(left) * sizeof(T));
        } else {
            std::memcpy(store, static_cast<const void*>(d + middle), size_t(right) * sizeof(T));
            std::memmove(static_cast<void*>(d + first + right), static_cast<const void*>(d + first),
                         size_t(left) * sizeof(T));
            std::memcpy(static_cast<void*>(d + first), store, size_t(right) * sizeof(T));
        }
    }
}

// Moves the record at `from` to `to`, the ones between moving one place towards `from`.
template <typename T>
void move(QList<T>& list, qsizetype from, qsizetype to)
{
    if (to < from)
        rotate(list, to, from, from + 1);
    else if (to > from)
        rotate(list, from, from + 1, to + 1);
}

// The ledger's lists run newest first and most changes happen near the top: an insertion or a
// removal in the upper half moves the records above it (the list keeps room in front), in the
// lower half the records below it.

// `count` copies of `value` put in at `at`.
template <typename T>
void insert(QList<T>& list, qsizetype at, qsizetype count, T value)
{
    if (count <= 0)
        return;
    if (at < list.size() / 2) {
        for (qsizetype k = 1; k < count; ++k)
            list.prepend(value);
        list.prepend(std::move(value));
        rotate(list, 0, count, count + at);
    } else if (count == 1) {
        list.insert(at, std::move(value));
    } else {
        list.insert(at, count, value);
    }
}

// The `count` records from `at` taken out.
template <typename T>
void remove(QList<T>& list, qsizetype at, qsizetype count)
{
    if (count <= 0)
        return;
    if (at < list.size() / 2) {
        rotate(list, 0, at, at + count);
        list.remove(0, count);
    } else {
        list.remove(at, count);
    }
}

} // namespace kv::listmoves
