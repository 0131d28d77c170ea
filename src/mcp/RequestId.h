#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include <optional>

namespace kv::mcp {

// The `id` member of a JSON-RPC request as its bytes came, so the reply carries it exactly: parsed,
// a number beyond what a double holds exactly (18446744073709551617) would come back as another
// (18446744073709552000). None when the request holds no id, or when its text is beyond what the
// scanner reads (a number that is not finite, a key written twice): its id then goes back as parsed.
std::optional<QByteArray> rawRequestId(QByteArrayView request);

// The reply serialised compactly, with `rawId` in place of its `id` when one is given.
QByteArray serializedReply(const QJsonObject& reply, const std::optional<QByteArray>& rawId);

} // namespace kv::mcp
