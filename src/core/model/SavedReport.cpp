/*
 * Hashes a report from all four fields its defaulted equality compares.
 */
#include "core/model/SavedReport.h"

#include <QHashFunctions>

namespace kv {

size_t qHash(const SavedReport& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.created, r.title, r.body);
}

} // namespace kv
