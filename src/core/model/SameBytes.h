#pragma once

#include <QtGlobal>

#include <cstring>

namespace kv::detail {

// Equality of two short byte runs (keys, pooled texts): eight bytes at a time, inline, where a call
// to memcmp would cost more than the comparison itself.
inline bool sameBytes(const char* a, const char* b, size_t n)
{
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; --n) {
        if (*a++ != *b++)
            return false;
    }
    return true;
}

} // namespace kv::detail
