/*
 * Runs each HTTP request of the AI clients and the sheet fetch as an HttpCall that deletes itself
 * when it is done and owns its own QNetworkAccessManager. start() sets the byte time-out, the
 * overall deadline and the redirect policy. It then has BoundedReply pass each incoming chunk to
 * take(), which sends a streaming 200 body to the LineReader and collects everything else in
 * m_body. finish() settles the Result exactly once, guarded by m_finished, and hands it to the
 * context through deliver(). If the context is destroyed first, the call is aborted and `done` is
 * dropped. baseUrl and serviceUrl build the addresses, and an environment override keeps only its
 * scheme, host and port.
 */
#include "AIHttp.h"

#include "core/ai/AIError.h"
#include "core/ai/BoundedReply.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#include "core/ai/LineReader.h"

namespace kv::aihttp {

namespace {

struct ServiceInfo
{
    const char* envVar;
    const char* defaultBase;
};

// Gives each service the environment variable that can override its address and the default base
// address. The empty pair is reached only for a value outside the enum.
ServiceInfo info(Service service)
{
    switch (service) {
    case Service::Anthropic:
        return {"QUORB_URL_ANTHROPIC", "https://api.anthropic.com"};
    case Service::OpenAI:
        return {"QUORB_URL_OPENAI", "https://api.openai.com"};
    case Service::Gemini:
        return {"QUORB_URL_GEMINI", "https://generativelanguage.googleapis.com"};
    case Service::Sheets:
        return {"QUORB_URL_SHEETS", "https://docs.google.com"};
    }
    return {"", ""};
}

// Process-wide value written only by setDeadlineCapForTesting. Its starting 0 leaves each
// request's own deadline in place.
int& deadlineCap()
{
    static int ms = 0;
    return ms;
}

// A key or token in one of these headers must not travel to a server other than the one it is for.
bool carriesCredential(const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    // HTTP header names ignore case, so names are lowercased before the lookup. "X-Api-Key" set by
    // a caller still counts as a credential.
    static const QList<QByteArray> credentialHeaders{"authorization", "x-api-key", "x-goog-api-key"};
    return std::any_of(headers.cbegin(), headers.cend(),
                       [](const auto& header) { return credentialHeaders.contains(header.first.toLower()); });
}

// One request in flight. Lives on the calling thread and deletes itself when it ends.
class HttpCall : public QObject
{
public:
    HttpCall(Request request, QObject* context, bool streaming, LineHandler onLine, Done done)
        : m_request(std::move(request))
        , m_context(context)
        , m_streaming(streaming)
        , m_onLine(std::move(onLine))
        , m_done(std::move(done))
        , m_lines([this](const QByteArray& line) {
            // m_onLine may be empty, and send() passes an empty handler, so lines are dropped
            // rather than calling an empty std::function.
            if (m_onLine)
                m_onLine(line);
        })
    {
    }

    void start()
    {
        // Parented to the call, so the manager and the replies it creates go away with the call's
        // deleteLater.
        auto* nam = new QNetworkAccessManager(this);
        QNetworkRequest request(m_request.url);
        // For example, the default 60 seconds becomes a 60000 ms limit on the wait between bytes.
        request.setTransferTimeout(m_request.timeoutSeconds * 1000);
        for (const auto& [name, value] : m_request.headers)
            request.setRawHeader(name, value);
        network::Limits limits = network::limits::aiReply;
        // When no deadline is given, the byte time-out is used. An API request (timeout 60,
        // deadline 0) gets 60000 ms. fetchText (timeout 60, deadline 120) gets 120000 ms.
        limits.deadlineMs =
            (m_request.deadlineSeconds > 0 ? m_request.deadlineSeconds : m_request.timeoutSeconds) * 1000;
        limits = network::withDeadline(limits, deadlineCap());
        // Only requests with no credential header have their redirect policy widened. Requests
        // with a key keep the aiReply policy.
        if (!carriesCredential(m_request.headers))
            limits.redirects = network::Redirects::Follow; // a public sheet's export is served from elsewhere
        network::applyTo(request, limits);
        // GET goes through get(). Any other verb, including the default "POST", goes through
        // sendCustomRequest with the body.
        if (m_request.method == "GET")
            m_reply = nam->get(request);
        else
            m_reply = nam->sendCustomRequest(request, m_request.method, m_request.body);
        // m_bounds is kept so finish() can ask whether the bounds refused the reply, for example
        // for its size or a redirect.
        m_bounds = network::BoundedReply::watch(m_reply, limits, [this](const QByteArray& chunk) { take(chunk); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });
        // A destroyed context cancels the call without calling `done`. The connection belongs to
        // this call, so it ends when the call is deleted.
        if (m_context)
            connect(m_context, &QObject::destroyed, this, [this] { cancelSilently(); });
    }

private:
    // Gives 0 when the reply has no HTTP status, for example when the connection failed before any
    // headers arrived.
    int status() const
    {
        const QVariant attr = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return attr.isValid() ? attr.toInt() : 0;
    }

    // The status is checked for each chunk. A streaming reply with an error status is therefore
    // collected whole in m_body and never reaches onLine. Chunks arriving after the end are
    // ignored.
    void take(const QByteArray& chunk)
    {
        if (m_finished)
            return;
        if (m_streaming && status() == 200)
            m_lines.append(chunk);
        else
            m_body.append(chunk);
    }

    // m_finished is set before abort(), because abort() emits finished. Without it, finish() would
    // run and call `done` for a context that is gone.
    void cancelSilently()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_reply->abort();
        deleteLater();
    }

    // The checks run in this order. A refusal by the bounds comes first. Next, any HTTP status
    // other than 200 becomes a Response (not an Error), so callers can read the service's error
    // body. Then 200 with no transport error. Then a transport error maps to NetworkError, which
    // also covers 200 with an error. Finally, status 0 with no error is Malformed.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        const int code = status();
        const auto error = m_reply->error();
        Result<Response> result = Error{};
        if (const auto refused = m_bounds->failure()) {
            result = *refused;
        } else if (code != 0 && code != 200) {
            QByteArray body = m_body;
            if (m_streaming) {
                // Removing the breaks joins the error body's lines, as Response documents for a
                // stream that did not return 200.
                body.replace('\r', QByteArray());
                body.replace('\n', QByteArray());
            }
            result = Response{code, body};
        } else if (code == 200 && error == QNetworkReply::NoError) {
            // The line reader is closed before `done` is queued, so every line reaches onLine
            // before the completion runs.
            if (m_streaming)
                m_lines.finish();
            result = Response{code, m_body};
        } else if (error != QNetworkReply::NoError) {
            result = NetworkError::fromReplyError(error);
        } else {
            result = AIError::malformed();
        }
        m_reply->deleteLater();
        // `done` and the result are moved into the closure because this object is deleted right
        // after. deliver drops the closure if m_context has become null.
        deliver(m_context, [done = std::move(m_done), result = std::move(result)] { done(result); });
        deleteLater();
    }

    Request m_request;
    QPointer<QObject> m_context;
    bool m_streaming;
    LineHandler m_onLine;
    Done m_done;
    LineReader m_lines;
    QByteArray m_body;
    QNetworkReply* m_reply = nullptr;
    network::BoundedReply* m_bounds = nullptr;
    bool m_finished = false;
};

// Created without a parent. Its life ends only through deleteLater in finish() or
// cancelSilently().
void start(const Request& request, QObject* context, bool streaming, LineHandler onLine, Done done)
{
    auto* call = new HttpCall(request, context, streaming, std::move(onLine), std::move(done));
    call->start();
}

} // namespace

QUrl baseUrl(Service service)
{
    const ServiceInfo si = info(service);
    const QString overridden = qEnvironmentVariable(si.envVar);
    QUrl url(overridden.isEmpty() ? QString::fromLatin1(si.defaultBase) : overridden);
    if (!url.isValid() || url.host().isEmpty())
        url = QUrl(QString::fromLatin1(si.defaultBase));
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    return base;
}

// The query is set only when given, so the address never ends in a bare "?".
QUrl serviceUrl(Service service, const QString& encodedPath, const QString& encodedQuery)
{
    QUrl url = baseUrl(service);
    url.setPath(encodedPath, QUrl::TolerantMode);
    if (!encodedQuery.isEmpty())
        url.setQuery(encodedQuery, QUrl::TolerantMode);
    return url;
}

void setDeadlineCapForTesting(int ms)
{
    deadlineCap() = ms;
}

void send(const Request& request, QObject* context, Done done)
{
    start(request, context, false, {}, std::move(done));
}

void sendStreaming(const Request& request, QObject* context, LineHandler onLine, Done done)
{
    start(request, context, true, std::move(onLine), std::move(done));
}

// AutoConnection runs `fn` at once when the caller is already on the context's thread, and queues
// it otherwise.
void deliver(const QPointer<QObject>& context, std::function<void()> fn)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(context.data(), std::move(fn), Qt::AutoConnection);
}

// Always queued, so a completion for a failure found before any request never runs inside the
// caller's own call.
void deliverLater(QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

// Stateless decoding checks the whole buffer. A single invalid byte, such as a lone Latin-1 é,
// gives the empty string rather than text with replacement characters.
QString decodeUtf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    return text;
}

} // namespace kv::aihttp
