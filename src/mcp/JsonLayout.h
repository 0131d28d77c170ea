#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

namespace kv::mcp {

// The data file's layout, the one the application writes: two-space indent, `"key" : value`, one
// member per line, keys in sorted order, empty containers as {} and [], numbers in their shortest
// form that reads back the same (integers beyond 2^53 as written), text as UTF-8 with only what
// JSON requires escaped, and no line break after the last brace. The same document is the same
// bytes whichever program writes it, so it has one size for the bounds both keep. Numbers must be
// finite (see allNumbersFinite).
QByteArray layoutDocument(const QJsonObject& document);

// `value` laid out where layoutDocument puts a value `depth` containers down (a record of a list at
// the root is at depth 2): its inner lines indented for that depth, no line break before or after.
QByteArray layoutValue(const QJsonValue& value, int depth);

} // namespace kv::mcp
