#pragma once

#include "HttpProtocol.h"

#include <QJsonObject>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <list>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace kv::mcp {

class HttpConnection;
class McpServer;

// JSON-RPC over HTTP/1.1 on 127.0.0.1: one POST per connection, one response, then close.
// Requests are parsed on the event loop; dispatches run on one worker thread, so one tool call
// runs at a time and the event loop stays free to refuse, time out and accept.
//
// Slow clients cannot crowd others out: a request must arrive whole within `requestTimeout` of the
// connection opening however steadily its bytes trickle in, and when every connection is taken a
// new one replaces the oldest that is still sending its request (or waiting to take its answer).
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::optional<QJsonObject>(const QJsonObject&)>;

    struct Settings
    {
        std::optional<QString> token;
        qsizetype maxRequestBytes = qsizetype(8) * 1024 * 1024;
        std::chrono::milliseconds idleTimeout{30'000};
        std::chrono::milliseconds requestTimeout{30'000};
        int maxConnections = 64;
    };

    HttpServer(Handler handler, Settings settings, QObject* parent = nullptr);
    ~HttpServer() override;

    // Binds 127.0.0.1; port 0 picks a free port.
    bool listen(quint16 port);
    quint16 port() const;
    int openConnections() const { return int(m_connections.size()); }
    // Connections whose request has not arrived whole yet.
    int receivingConnections() const;

private:
    void acceptPending();
    // Closes the oldest connection still sending its request, else the oldest one whose answer is
    // still on its way; false when every connection waits for its tool call.
    bool makeRoom();
    void connectionClosed(HttpConnection* connection);

    Handler m_handler;
    Settings m_settings;
    QTcpServer* m_listener;
    QThreadPool m_workers;
    std::list<HttpConnection*> m_connections; // oldest first

    friend class HttpConnection;
};

// Runs the HTTP transport until the process is killed; returns 1 when it cannot listen.
int runHttp(McpServer& server, quint16 port, const std::optional<QString>& token);

} // namespace kv::mcp
