/*
 * Hashes an optional by mixing a marker with its value, or by hashing zero when it is empty.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QUuid>

#include <optional>

namespace kv::detail {

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : ::qHash(0, seed);
}

} // namespace kv::detail
