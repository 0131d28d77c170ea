#include "RequestId.h"

#include "JsonScanner.h"

#include <QJsonDocument>

namespace kv::mcp {

std::optional<QByteArray> rawRequestId(QByteArrayView request)
{
    JsonScanner scanner(request);
    if (!scanner.beginObject()) {
        return std::nullopt;
    }
    std::optional<QByteArray> id;
    std::string_view key;
    while (scanner.nextKey(key)) {
        if (key != "id") {
            scanner.skipValue();
            continue;
        }
        scanner.peek();
        const qsizetype start = scanner.offset();
        scanner.skipValue();
        id = request.sliced(start, scanner.offset() - start).toByteArray();
    }
    // The whole request is checked: a key written twice fails it, whichever id the parser took.
    if (!scanner.atEnd()) {
        return std::nullopt;
    }
    return id;
}

QByteArray serializedReply(const QJsonObject& reply, const std::optional<QByteArray>& rawId)
{
    if (!rawId || !reply.contains(u"id")) {
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }
    // With the id null, its place in the compact text is the first `"id":null`: the members before
    // it ("error", holding only a code and a message) have no key "id", and a quotation mark
    // inside a string is always escaped.
    QJsonObject withNull = reply;
    withNull.insert(QStringLiteral("id"), QJsonValue::Null);
    QByteArray bytes = QJsonDocument(withNull).toJson(QJsonDocument::Compact);
    static const QByteArray kNullId = QByteArrayLiteral("\"id\":null");
    const qsizetype at = bytes.indexOf(kNullId);
    if (at < 0) {
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }
    constexpr qsizetype kKey = 5; // "id":
    bytes.replace(at + kKey, kNullId.size() - kKey, *rawId);
    return bytes;
}

} // namespace kv::mcp
