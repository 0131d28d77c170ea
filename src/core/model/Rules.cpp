/*
 * Hashes a rule from all six fields that its defaulted equality compares.
 */
#include "core/model/Rules.h"

#include <QHashFunctions>

namespace kv {

size_t qHash(const CategoryRule& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.contains, r.field, r.category, r.subcategory, r.enabled);
}

} // namespace kv
