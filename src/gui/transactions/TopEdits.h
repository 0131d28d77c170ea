#pragma once

#include <QList>

#include <algorithm>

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
        std::rotate(list.begin(), list.begin() + count, list.begin() + count + at);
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
        std::rotate(list.begin(), list.begin() + at, list.begin() + at + count);
        list.remove(0, count);
    } else {
        list.remove(at, count);
    }
}

} // namespace kv::topedits
