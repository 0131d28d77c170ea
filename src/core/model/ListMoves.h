#pragma once

#include <QList>
#include <QTypeInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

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

} // namespace kv::listmoves
