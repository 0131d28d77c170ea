#include "HttpProtocol.h"

#include "RequestId.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <limits>

namespace kv::mcp {

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");
const QByteArray kText = QByteArrayLiteral("text/plain");
// Headers that may appear once only (names in lower case).
const QSet<QString> kSingleHeaders{QStringLiteral("host"), QStringLiteral("origin"), QStringLiteral("authorization"),
                                   QStringLiteral("content-length"), QStringLiteral("transfer-encoding")};

QByteArray respond(QByteArrayView status, std::optional<QByteArrayView> type = std::nullopt, QByteArrayView body = {})
{
    return httpResponse(status, type, body);
}

HttpDecision decided(QByteArray response)
{
    HttpDecision decision;
    decision.kind = HttpDecision::Kind::Respond;
    decision.response = std::move(response);
    return decision;
}

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) {
        --end;
    }
    return text.sliced(begin, end - begin).toString();
}

// A Content-Length is one or more decimal digits and nothing else. A sign, an empty value or any
// other character makes no length: a proxy in front of the server could read such a head as
// another length, and the two would then disagree on where the body ends. A length beyond 64 bits
// is the largest one, far past any request this server takes.
std::optional<qint64> contentLength(QStringView digits)
{
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

bool isLocalHostName(QStringView host)
{
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host == u"127.0.0.1" || host == u"[::1]";
}

// "name" or "name:port" with a decimal port.
bool splitHostPort(QStringView text, QStringView& host)
{
    qsizetype colon = -1;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return false;
        }
        if (close + 1 < text.size()) {
            if (text[close + 1] != u':') {
                return false;
            }
            colon = close + 1;
        }
    } else {
        colon = text.indexOf(u':');
    }
    if (colon < 0) {
        host = text;
        return true;
    }
    const QStringView port = text.sliced(colon + 1);
    if (port.isEmpty() || port.size() > 5) {
        return false;
    }
    for (const QChar c : port) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    host = text.first(colon);
    return true;
}

} // namespace

bool isLocalHostHeader(const QString& host)
{
    QStringView name;
    return splitHostPort(host, name) && isLocalHostName(name);
}

bool isLocalOrigin(const QString& origin)
{
    QStringView rest(origin);
    if (rest.startsWith(u"http://")) {
        rest = rest.sliced(7);
    } else if (rest.startsWith(u"https://")) {
        rest = rest.sliced(8);
    } else {
        return false;
    }
    if (rest.endsWith(u'/')) {
        rest.chop(1);
    }
    QStringView name;
    return splitHostPort(rest, name) && isLocalHostName(name);
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    // Walk the expected length whatever the offered one is; only the lengths' equality leaks.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const unsigned char left = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        difference |= static_cast<unsigned char>(left ^ static_cast<unsigned char>(b[i]));
    }
    return difference == 0;
}

QByteArray httpResponse(QByteArrayView status, std::optional<QByteArrayView> contentType, QByteArrayView body)
{
    QByteArray bytes = QByteArrayLiteral("HTTP/1.1 ") + status.toByteArray() + "\r\n";
    if (contentType) {
        bytes += QByteArrayLiteral("Content-Type: ") + contentType->toByteArray() + "\r\n";
    }
    bytes += QByteArrayLiteral("Content-Length: ") + QByteArray::number(body.size()) +
             QByteArrayLiteral("\r\nConnection: close\r\n\r\n");
    bytes += body.toByteArray();
    return bytes;
}

QByteArray replyResponse(const std::optional<QJsonObject>& reply, const std::optional<QByteArray>& rawId)
{
    if (!reply) {
        return respond("202 Accepted");
    }
    return respond("200 OK", kJson, serializedReply(*reply, rawId));
}

HttpDecision processRequest(const QByteArray& buffer, const HttpGuard& guard)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // Lines end in CR LF only. A bare LF or CR would otherwise leave the request waiting for a
    // blank line that never comes, and other parsers may split such a head differently.
    const QByteArrayView head = QByteArrayView(buffer).first(headEnd < 0 ? buffer.size() : headEnd + 2);
    for (qsizetype i = 0; i < head.size(); ++i) {
        const bool bareLineFeed = head[i] == '\n' && (i == 0 || head[i - 1] != '\r');
        const bool bareReturn = head[i] == '\r' && i + 1 < head.size() && head[i + 1] != '\n';
        if (bareLineFeed || bareReturn) {
            return decided(respond("400 Bad Request"));
        }
    }
    if (headEnd < 0) {
        if (buffer.size() > guard.maxRequestBytes) {
            return decided(respond("413 Payload Too Large", kJson, R"({"error":"request too large"})"));
        }
        return {};
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString headText = utf8(QByteArrayView(buffer).first(headEnd));
    if (utf8.hasError()) {
        return decided(respond("400 Bad Request"));
    }
    const QStringList lines = headText.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(u' ', Qt::SkipEmptyParts);
    const QString method = words.isEmpty() ? QString() : words.first();
    QHash<QString, QString> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(u':');
        if (colon < 0) {
            continue;
        }
        const QString name = trimSpacesAndTabs(QStringView(lines[i]).first(colon)).toLower();
        // A header the server decides on must say one thing: with two, this server and whatever
        // stands between it and the client could each believe a different one.
        if (headers.contains(name) && kSingleHeaders.contains(name)) {
            return decided(respond("400 Bad Request"));
        }
        headers.insert(name, trimSpacesAndTabs(QStringView(lines[i]).sliced(colon + 1)));
    }
    // HTTP/1.1 requires Host; a request without one is not from a client we serve.
    if (!headers.contains(QStringLiteral("host"))) {
        return decided(respond("400 Bad Request"));
    }
    // Bodies are read by their length only; a request that also announces another framing is
    // refused rather than guessed at.
    if (headers.contains(QStringLiteral("transfer-encoding"))) {
        return decided(respond("400 Bad Request"));
    }

    // Without a Content-Length there is no body.
    const auto lengthHeader = headers.constFind(QStringLiteral("content-length"));
    const std::optional<qint64> declared =
        lengthHeader == headers.constEnd() ? std::optional<qint64>(0) : contentLength(lengthHeader.value());
    if (!declared) {
        return decided(respond("400 Bad Request"));
    }
    const qint64 length = *declared;
    const qsizetype bodyStart = headEnd + 4;
    if (length > guard.maxRequestBytes || bodyStart + length > guard.maxRequestBytes) {
        return decided(respond("413 Payload Too Large", kJson, R"({"error":"request too large"})"));
    }
    if (buffer.size() - bodyStart < length) {
        return {};
    }

    // A page in the user's browser may reach 127.0.0.1 too (DNS rebinding, cross-site
    // requests); only requests naming this machine are served.
    const auto host = headers.constFind(QStringLiteral("host"));
    const auto origin = headers.constFind(QStringLiteral("origin"));
    if ((host != headers.constEnd() && !isLocalHostHeader(host.value())) ||
        (origin != headers.constEnd() && !isLocalOrigin(origin.value()))) {
        return decided(respond("403 Forbidden", kJson, R"({"error":"forbidden"})"));
    }

    if (guard.token && !guard.token->isEmpty()) {
        const QByteArray expected = QByteArrayLiteral("Bearer ") + guard.token->toUtf8();
        const QByteArray offered = headers.value(QStringLiteral("authorization")).toUtf8();
        if (!constantTimeEquals(offered, expected)) {
            return decided(respond("401 Unauthorized", kJson, R"({"error":"unauthorized"})"));
        }
    }

    if (method == u"HEAD") {
        return decided(respond("200 OK"));
    }
    if (method == u"GET") {
        return decided(respond("405 Method Not Allowed", kText, "POST JSON-RPC to this endpoint."));
    }
    if (method != u"POST") {
        return decided(respond("405 Method Not Allowed", kText));
    }
    QJsonParseError error;
    const QByteArray body = buffer.mid(bodyStart, length);
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return decided(respond("400 Bad Request", kJson, R"({"error":"invalid json"})"));
    }
    HttpDecision decision;
    decision.kind = HttpDecision::Kind::Dispatch;
    decision.message = document.object();
    decision.rawId = rawRequestId(body);
    return decision;
}

} // namespace kv::mcp
