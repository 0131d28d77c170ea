#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// Transport shared by the AI clients: one request per call on its own QNetworkAccessManager,
// results handed to the caller's context object. Internal to kvcore_ai.
namespace kv::aihttp {

enum class Service
{
    Anthropic,
    OpenAI,
    Gemini,
    Sheets,
};

// Scheme, host and port of a service, replaceable through QUORB_URL_<SERVICE> for tests.
QUrl baseUrl(Service service);
// The service's base address with `path` (already percent-encoded where needed) and `query`.
QUrl serviceUrl(Service service, const QString& encodedPath, const QString& encodedQuery = QString());

struct Request
{
    QUrl url;
    QByteArray method = "POST";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Without a byte for this long the request fails.
    int timeoutSeconds = 60;
    // The whole exchange must end within this (0: timeoutSeconds, right for an answer that comes
    // at once); a stream, whose bytes keep coming, gets a longer one.
    int deadlineSeconds = 0;
};

struct Response
{
    int status = 0;
    // The whole body; for a stream that failed with a status other than 200, the body's lines
    // joined without their breaks.
    QByteArray body;
};

using LineHandler = std::function<void(const QByteArray& line)>;
using Done = std::function<void(Result<Response>)>;

// Both read at most network::limits::aiReply bytes (more is an error). A request that carries a key
// or token follows a redirect only within its own origin; a refused redirect is an error.
// Loads the whole body. `done` runs once on the context's thread (never if it is destroyed).
void send(const Request& request, QObject* context, Done done);
// Reads a 200 body line by line as it arrives: `onLine` runs on the calling thread, in order,
// for every line; then `done` as for send(). Other statuses are collected and given to `done`.
void sendStreaming(const Request& request, QObject* context, LineHandler onLine, Done done);

// Test seam: shortens every request's deadline to `ms` (0: their own).
void setDeadlineCapForTesting(int ms);

// Runs `fn` on the context's thread, directly when already there; dropped when `context` is gone.
void deliver(const QPointer<QObject>& context, std::function<void()> fn);
// Runs `fn` on the context's thread from the event loop, never from inside the caller.
void deliverLater(QObject* context, std::function<void()> fn);

// Text of a body as UTF-8; the empty string when the bytes are not valid UTF-8.
QString decodeUtf8OrEmpty(const QByteArray& bytes);

} // namespace kv::aihttp
