#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv::mcp {

struct HttpGuard
{
    std::optional<QString> token; // absent or empty: no check
    qsizetype maxRequestBytes = qsizetype(8) * 1024 * 1024;
};

// What to do with the bytes received so far on a connection.
struct HttpDecision
{
    enum class Kind
    {
        Incomplete, // wait for more bytes
        Respond,    // send `response` and close
        Dispatch,   // hand `message` to the JSON-RPC dispatcher, then send replyResponse()
    };
    Kind kind = Kind::Incomplete;
    QByteArray response;
    QJsonObject message;
    std::optional<QByteArray> rawId; // the message's id as its bytes came (see RequestId.h)
};

// One request per connection: head, Content-Length body, bytes after it ignored.
HttpDecision processRequest(const QByteArray& buffer, const HttpGuard& guard);

QByteArray httpResponse(QByteArrayView status, std::optional<QByteArrayView> contentType, QByteArrayView body);
// 200 with the compact reply, its id as `rawId` when given, or 202 with an empty body when there is
// none.
QByteArray replyResponse(const std::optional<QJsonObject>& reply, const std::optional<QByteArray>& rawId = {});

// Host and Origin must name this machine: localhost, 127.0.0.1 or [::1], any port.
bool isLocalHostHeader(const QString& host);
bool isLocalOrigin(const QString& origin);
// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace kv::mcp
