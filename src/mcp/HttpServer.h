#pragma once

#include "HttpProtocol.h"

#include <QJsonObject>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace kv::mcp {

class McpServer;

// JSON-RPC over HTTP/1.1 on 127.0.0.1: one POST per connection, one response, then close.
// Requests are parsed on the event loop; dispatches run on one worker thread, so one tool call
// runs at a time and the event loop stays free to refuse, time out and accept.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::optional<QJsonObject>(const QJsonObject&)>;

    struct Settings
    {
        std::optional<QString> token;
        qsizetype maxRequestBytes = 8 * 1024 * 1024;
        std::chrono::milliseconds idleTimeout{30'000};
        int maxConnections = 64;
    };

    HttpServer(Handler handler, Settings settings, QObject* parent = nullptr);
    ~HttpServer() override;

    // Binds 127.0.0.1; port 0 picks a free port.
    bool listen(quint16 port);
    quint16 port() const;

private:
    void acceptPending();
    void connectionClosed();

    Handler m_handler;
    Settings m_settings;
    QTcpServer* m_listener;
    QThreadPool m_workers;
    int m_open = 0;

    friend class HttpConnection;
};

// Runs the HTTP transport until the process is killed; returns 1 when it cannot listen.
int runHttp(McpServer& server, quint16 port, const std::optional<QString>& token);

} // namespace kv::mcp
