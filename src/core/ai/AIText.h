#pragma once

#include <QString>

// Text helpers of the AI tasks. Internal to kvcore_ai.
namespace kv::aitext {

// The first `limit` user-perceived characters of `text`, followed by "\n…(truncated)…" when
// anything was cut; a text of at most `limit` characters comes back whole.
QString truncateCharacters(const QString& text, int limit);

// Today's local date as yyyy-MM-dd, from the injectable clock.
QString todayYMD();

// `text` with every occurrence of `secret` (of key length) masked, so a service echoing a key back
// never puts it on screen.
QString redact(const QString& text, const QString& secret);

} // namespace kv::aitext
