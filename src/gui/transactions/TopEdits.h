#pragma once

#include "core/model/ListMoves.h"

#include <QList>

// The ledger's lists run newest first and most changes happen near the top: there an insertion or
// removal moves the few records above it instead of every record below it.
namespace kv::topedits {

template <typename T>
void insert(QList<T>& list, qsizetype at, qsizetype count, const T& value)
{
    if (count <= 0)
        return;
    if (at < list.size() / 2) {
        for (qsizetype k = 0; k < count; ++k)
            list.prepend(value);
        listmoves::rotate(list, 0, count, count + at);
    } else {
        list.insert(at, count, value);
    }
}

template <typename T>
void remove(QList<T>& list, qsizetype at, qsizetype count)
{
    if (count <= 0)
        return;
    if (at < list.size() / 2) {
        listmoves::rotate(list, 0, at, at + count);
        list.remove(0, count);
    } else {
        list.remove(at, count);
    }
}

} // namespace kv::topedits
