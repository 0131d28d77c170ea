/*
 * Hashes a chat message over id, role and text, as its equality compares.
 */
#include "core/model/ChatMessage.h"

#include <QHashFunctions>

namespace kv {

size_t qHash(const ChatMessage& m, size_t seed)
{
    return qHashMulti(seed, m.id, m.role, m.text);
}

} // namespace kv
