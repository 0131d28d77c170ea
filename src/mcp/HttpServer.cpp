/*
 * Serves JSON-RPC over local TCP, one request and one answer per connection. Each accepted socket
 * becomes an HttpConnection that adds itself to the server's list and buffers bytes until
 * processRequest either refuses the request or yields a message. A message goes to a single-thread
 * worker pool, where the handler runs; the reply is posted back to the event loop, which writes
 * it. Two timers guard every connection: the idle timer restarts on each chunk, while the deadline
 * does not. When the list reaches maxConnections, acceptPending evicts a connection through
 * makeRoom or pauses accepting, and connectionClosed resumes accepting.
 */
#include "HttpServer.h"

#include "McpServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace kv::mcp {

namespace {

// The socket's read buffer is capped to this size too, so one readyRead never pulls in an
// unbounded amount; the rest waits in the kernel.
constexpr qint64 kReadChunk = qint64(1024) * 1024;

} // namespace

// One connection: receives until a request is complete, answers once, closes.
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpServer& server, QTcpSocket* socket)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket)
    {
        // Appending keeps m_connections oldest first, which makeRoom relies on when it picks a
        // connection to close.
        m_server.m_connections.push_back(this);
        // As the socket's parent, the connection deletes the socket when its own deleteLater runs.
        m_socket->setParent(this);
        m_socket->setReadBufferSize(kReadChunk);
        m_idle.setSingleShot(true);
        m_idle.setInterval(server.m_settings.idleTimeout);
        connect(&m_idle, &QTimer::timeout, this, &HttpConnection::close);
        // Unlike the idle timer, no byte restarts this one: a request trickled in a byte at a time
        // still has to be complete in time.
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(server.m_settings.requestTimeout);
        connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::close);
        connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::receive);
        connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
        // After a dispatch or an answer, an error alone does not close the connection; it ends
        // through the disconnected signal, or the idle timer once answered.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            if (!m_answered && !m_dispatched) {
                close();
            }
        });
        m_idle.start();
        m_deadline.start();
        // Bytes that arrived before readyRead was connected would otherwise wait for the next
        // signal.
        receive();
    }

    // makeRoom picks receiving connections first, then draining ones (answer written, peer still
    // taking it); a dispatched connection is in neither state.
    bool isReceiving() const { return !m_dispatched && !m_answered && !m_closed; }
    bool isDraining() const { return m_answered && !m_closed; }

    void respond(const QByteArray& bytes)
    {
        m_deadline.stop();
        m_answered = true;
        m_socket->write(bytes);
        // disconnectFromHost closes only after the written bytes are flushed; the resulting
        // disconnected signal then calls close.
        m_socket->disconnectFromHost();
        // A peer that never reads its answer is dropped after the idle time.
        m_idle.start();
    }

private:
    void receive()
    {
        // Once a decision is made, later bytes are ignored: one request per connection.
        if (m_answered || m_dispatched) {
            return;
        }
        const QByteArray chunk = m_socket->read(kReadChunk);
        if (!chunk.isEmpty()) {
            m_buffer.append(chunk);
            m_idle.start();
        }
        // processRequest keeps no state between calls, so the whole buffer is parsed again each
        // time.
        const HttpDecision decision = processRequest(m_buffer, guard());
        switch (decision.kind) {
        case HttpDecision::Kind::Incomplete:
            // readyRead is not emitted again for bytes already buffered, so the rest is read in a
            // queued call, letting other connections run between chunks.
            if (m_socket->bytesAvailable() > 0) {
                QMetaObject::invokeMethod(this, &HttpConnection::receive, Qt::QueuedConnection);
            }
            return;
        case HttpDecision::Kind::Respond:
            respond(decision.response);
            return;
        case HttpDecision::Kind::Dispatch:
            dispatch(decision.message, decision.rawId);
            return;
        }
    }

    void dispatch(const QJsonObject& message, const std::optional<QByteArray>& rawId)
    {
        // Set first so receive and the error handler leave the socket alone from now on; both
        // timers stop because the tool call may outlast them.
        m_dispatched = true;
        m_idle.stop();
        m_deadline.stop();
        m_buffer.clear();
        // The QPointer becomes null if the connection is closed and deleted while the tool runs,
        // so the answer is dropped instead of written to a freed object.
        QPointer<HttpConnection> self(this);
        HttpServer* server = &m_server;
        // The tool runs even when the peer leaves meanwhile; only the answer is dropped.
        server->m_workers.start([server, self, message, rawId] {
            const QByteArray response = replyResponse(server->m_handler(message), rawId);
            // Posted to the server so respond runs on the event loop thread; the server outlives
            // the worker because its destructor waits for it.
            QMetaObject::invokeMethod(
                server,
                [self, response] {
                    if (self) {
                        self->respond(response);
                    }
                },
                Qt::QueuedConnection);
        });
    }

public:
    // Idempotent, since disconnected, both timers, the error handler and makeRoom can all reach
    // it.
    void close()
    {
        if (m_closed) {
            return;
        }
        m_closed = true;
        m_idle.stop();
        m_deadline.stop();
        // abort drops any unsent bytes at once, unlike the disconnectFromHost in respond.
        m_socket->abort();
        // Unregisters at once; the object itself is deleted later, so a caller still iterating has
        // a live pointer.
        m_server.connectionClosed(this);
        deleteLater();
    }

private:
    HttpGuard guard() const { return HttpGuard{m_server.m_settings.token, m_server.m_settings.maxRequestBytes}; }

    HttpServer& m_server;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    QTimer m_idle;
    QTimer m_deadline;
    bool m_dispatched = false;
    bool m_answered = false;
    bool m_closed = false;
};

HttpServer::HttpServer(Handler handler, Settings settings, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_settings(std::move(settings))
    , m_listener(new QTcpServer(this))
{
    // With one thread, tool calls run one at a time in the order they were dispatched.
    m_workers.setMaxThreadCount(1);
    connect(m_listener, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
}

HttpServer::~HttpServer()
{
    // A running tool call finishes its write before the server goes away.
    m_workers.waitForDone();
}

bool HttpServer::listen(quint16 port)
{
    return m_listener->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_listener->serverPort();
}

void HttpServer::acceptPending()
{
    while (m_listener->hasPendingConnections()) {
        // Example: at 64 of 64 with one connection still receiving, makeRoom closes it, the list
        // drops to 63, and the new one brings it back to 64.
        if (int(m_connections.size()) >= m_settings.maxConnections && !makeRoom()) {
            // Every connection waits for its tool call; leave the rest in the listen queue until one ends.
            m_listener->pauseAccepting();
            return;
        }
        new HttpConnection(*this, m_listener->nextPendingConnection());
    }
}

int HttpServer::receivingConnections() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const HttpConnection* connection) { return connection->isReceiving(); }));
}

bool HttpServer::makeRoom()
{
    // Two passes over the oldest-first list: receiving connections first, then draining ones.
    for (const auto wanted : {&HttpConnection::isReceiving, &HttpConnection::isDraining}) {
        for (HttpConnection* connection : m_connections) {
            if ((connection->*wanted)()) {
                // Returning at once matters: close removes the connection from the list being
                // iterated.
                connection->close();
                return true;
            }
        }
    }
    return false;
}

void HttpServer::connectionClosed(HttpConnection* connection)
{
    m_connections.remove(connection);
    // newConnection is not emitted again for connections already queued, so a queued acceptPending
    // picks them up.
    if (int(m_connections.size()) < m_settings.maxConnections) {
        m_listener->resumeAccepting();
        QMetaObject::invokeMethod(this, &HttpServer::acceptPending, Qt::QueuedConnection);
    }
}

int runHttp(McpServer& server, quint16 port, const std::optional<QString>& token)
{
    HttpServer::Settings settings;
    settings.token = token;
    // The handler captures `server` by reference; it stays valid because `http` and the event loop
    // both end within this function.
    HttpServer http([&server](const QJsonObject& message) { return server.handle(message); }, settings);
    if (!http.listen(port)) {
        std::fprintf(stderr, "Quorb MCP: could not listen on port %u\n", unsigned(port));
        std::fflush(stderr);
        return 1;
    }
    // Port 0 asks for a free port; the line names the one actually bound.
    const bool guarded = token && !token->isEmpty();
    const QByteArray line = QByteArrayLiteral("Quorb MCP HTTP listening on 127.0.0.1:") +
                            QByteArray::number(http.port()) +
                            (guarded ? QByteArrayLiteral(" (token required)")
                                     : QStringLiteral(" (no token \u2014 keep on a private network!)").toUtf8()) +
                            '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    // Blocks in the event loop; the server is destroyed only after exec returns.
    return QCoreApplication::exec();
}

} // namespace kv::mcp
