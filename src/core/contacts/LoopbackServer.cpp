/*
 * Runs the loopback HTTP listener that receives the sign-in redirect. onConnection puts accepted
 * sockets into m_waiting under an idle time-out and a cap. handle reads each socket's first chunk
 * and sends a full page. When the state matches, handle calls complete, which closes the listener
 * and stores the result. deliver hands that result to the waiter set by waitForCode, in whichever
 * order the two arrive. Answered sockets are detached from the listener and cut after a fixed
 * deadline.
 */
#include "LoopbackServer.h"

#include "core/contacts/ContactsError.h"

#include <QHostAddress>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace kv::contacts {

namespace {

const char* const successHtml = "<html><body style='font-family:-apple-system;text-align:center;padding-top:80px'>"
                                "<h2>\u2705 Connected to Google</h2><p>You can return to Quorb.</p></body></html>";
const char* const failureHtml = "<html><body style='font-family:-apple-system;text-align:center;padding-top:80px'>"
                                "<h2>\u26a0\ufe0f No authorization code received</h2></body></html>";

// An answered connection that the browser does not let close is cut after this long.
constexpr int kAnswerDeadlineMs = 10000;

// Set once a socket's request has been read; the idle time-out and the waiting list then leave
// that socket alone.
bool isHandled(const QTcpSocket* socket)
{
    return socket->property("kv.handled").toBool();
}

} // namespace

LoopbackServer::LoopbackServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

LoopbackServer::~LoopbackServer()
{
    close();
}

Result<int> LoopbackServer::start()
{
    // Port 0 asks the system for any free port; a listener that still reports port 0 is treated as
    // a failure.
    if (!m_listener.listen(QHostAddress::LocalHost, 0) || m_listener.serverPort() == 0)
        return makeError(loopbackDomain, 1, QStringLiteral("Could not bind local port."));
    return int(m_listener.serverPort());
}

void LoopbackServer::close()
{
    if (m_listener.isListening())
        m_listener.close();
}

void LoopbackServer::waitForCode(std::function<void(Result<QString>)> done)
{
    m_waiter = std::move(done);
    // A result that came before the waiter is handed over from the event loop, never inside this
    // call.
    if (m_result)
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        // The cap is applied before the new socket is added. With a cap of 8, at most seven older
        // sockets stay beside the new one.
        dropOldestWaiting();
        m_waiting.append(socket);
        // Whatever happens afterwards, a socket whose peer disconnects is deleted.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
        // The socket is this timer's context, so a socket deleted first never sees it fire.
        QTimer::singleShot(m_idleTimeoutMs, socket, [socket] {
            if (isHandled(socket))
                return;
            socket->abort();
            socket->deleteLater();
        });
    }
}

void LoopbackServer::dropOldestWaiting()
{
    // Deleted and already-read sockets are pruned first so they do not count toward the cap.
    m_waiting.removeIf([](const QPointer<QTcpSocket>& s) { return !s || isHandled(s); });
    // The newest connection is the likeliest to be the browser's redirect: it is the one kept.
    while (m_waiting.size() >= maxWaitingConnections) {
        const QPointer<QTcpSocket> oldest = m_waiting.takeFirst();
        oldest->abort();
        oldest->deleteLater();
    }
}

void LoopbackServer::handle(QTcpSocket* socket)
{
    // Only the first chunk is read: the request line is in it.
    if (isHandled(socket))
        return;
    // Marked first, so a second readyRead on the same socket is ignored.
    socket->setProperty("kv.handled", true);
    m_waiting.removeIf([socket](const QPointer<QTcpSocket>& s) { return s == socket; });
    const QByteArray bytes = socket->read(maxRequestBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Empty reads and bytes that are not valid UTF-8 get no answer at all.
    if (bytes.isEmpty() || decoder.hasError()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const std::optional<QString> code = extractCode(text);
    const bool fromOurRedirect = !m_expectedState || queryItem(text, "state") == m_expectedState;
    // With expected state s, "GET /?state=s&error=access_denied" is our redirect without a code:
    // it gets the failure page and completes with the cancellation error. "GET /favicon.ico"
    // carries no state: it also gets the failure page but changes nothing.
    const bool accepted = fromOurRedirect && code.has_value();
    // The answer outlives this listener: a denied sign-in ends (and deletes it) before the page
    // has left, and the browser would be left without one.
    socket->setParent(nullptr);
    // Without a parent, this timer and the disconnected connection are the only things that delete
    // the socket.
    QTimer::singleShot(kAnswerDeadlineMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(reply(accepted));
    // The socket closes only after all bytes are written; its disconnected signal then deletes it.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
    if (fromOurRedirect)
        complete(code);
}

void LoopbackServer::complete(const std::optional<QString>& code)
{
    // Only the first matching redirect decides the result; later ones still get their page from
    // handle.
    if (m_finished)
        return;
    m_finished = true;
    // Only new connections are refused; sockets already answered keep sending.
    close();
    if (code)
        m_result = Result<QString>(*code);
    else
        m_result =
            Result<QString>(makeError(loopbackDomain, 2, QStringLiteral("Authorization was cancelled or denied.")));
    // With no waiter yet, the result stays in m_result until waitForCode is called.
    if (m_waiter)
        deliver();
}

void LoopbackServer::deliver()
{
    if (!m_result || !m_waiter)
        return;
    auto waiter = std::move(m_waiter);
    // A moved-from std::function is not guaranteed to be empty, so it is reset explicitly and the
    // waiter runs once.
    m_waiter = nullptr;
    waiter(*m_result);
}

std::optional<QString> LoopbackServer::queryItem(const QString& request, const QString& name)
{
    const QStringList lines = request.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    const QStringList parts = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    // Resolving against a base turns an origin-form target such as "/?code=x" into a full URL that
    // has a query.
    const QUrl target = QUrl(QStringLiteral("http://127.0.0.1")).resolved(QUrl(parts.at(1)));
    if (!target.isValid() || !target.hasQuery())
        return std::nullopt;
    // Items are split by hand: an item named `code` without "=" is no code, and QUrlQuery cannot tell.
    const QStringList items = target.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Names are compared after percent-decoding, so "co%64e=x" counts as the code item.
        const QString itemName = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
        if (itemName != name)
            continue;
        // The first item with this name decides the result: a bare "code" gives no value, even if
        // a later item holds one.
        if (eq < 0)
            return std::nullopt;
        // Only percent escapes are decoded; a '+' in the value stays a '+'.
        return QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
    }
    return std::nullopt;
}

QByteArray LoopbackServer::page(bool gotCode)
{
    return QByteArray(gotCode ? successHtml : failureHtml);
}

QByteArray LoopbackServer::reply(bool gotCode)
{
    const QByteArray body = page(gotCode);
    // Content-Length is the body's size in bytes, which counts each multi-byte UTF-8 character in
    // the pages in full.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace kv::contacts
