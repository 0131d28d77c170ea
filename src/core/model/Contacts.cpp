/*
 * Hashes a contact over all six fields its defaulted equality compares.
 */
#include "core/model/Contacts.h"

#include <QHashFunctions>

namespace kv {

size_t qHash(const Contact& c, size_t seed)
{
    return qHashMulti(seed, c.id, c.name, c.email, c.phone, c.source, c.googleResourceName);
}

} // namespace kv
