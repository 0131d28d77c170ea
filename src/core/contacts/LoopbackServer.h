#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace kv::contacts {

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect at the end of a
// Google sign-in. The first request that carries the expected `state` ends it: with the `code` of
// its query, or with "Authorization was cancelled or denied." when it has none. Requests without
// that state (a stray page, the browser's icon request, another program) get the failure page and
// change nothing. A connection that sends nothing within the idle time is closed, and past a few
// waiting connections the oldest is dropped, so no other local process can use up the program's
// descriptors while a sign-in waits. Answers are sent in full even when the listener is gone by
// then. Lives on the GUI thread.
class LoopbackServer : public QObject
{
public:
    explicit LoopbackServer(QObject* parent = nullptr);
    ~LoopbackServer() override;

    // Binds a free port on 127.0.0.1 and returns it.
    Result<int> start();
    // Only a redirect whose `state` item equals this completes; unset, any request does.
    void setExpectedState(const QString& state) { m_expectedState = state; }
    // `done` runs once, from the event loop, with the code or the error; a completion that came
    // before the call is kept and handed over then.
    void waitForCode(std::function<void(Result<QString>)> done);
    // Stops accepting connections; idempotent. Pending answers still go out.
    void close();
    bool isListening() const { return m_listener.isListening(); }
    bool isFinished() const { return m_finished; }

    // The value of the first query item named exactly `name` of the request line's target.
    static std::optional<QString> queryItem(const QString& request, const QString& name);
    static std::optional<QString> extractCode(const QString& request) { return queryItem(request, "code"); }
    static QByteArray page(bool gotCode);
    // The whole HTTP reply for a page: status 200, its length in UTF-8 bytes, connection close.
    static QByteArray reply(bool gotCode);

    static constexpr int maxRequestBytes = 8192;
    // Connections accepted but not yet read from; a new one beyond this drops the oldest.
    static constexpr int maxWaitingConnections = 8;
    static constexpr int defaultIdleTimeoutMs = 5000;
    // How long a connection may stay open without sending its request.
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }

private:
    void onConnection();
    void handle(QTcpSocket* socket);
    void dropOldestWaiting();
    void complete(const std::optional<QString>& code);
    void deliver();

    QTcpServer m_listener;
    QList<QPointer<QTcpSocket>> m_waiting; // oldest first
    int m_idleTimeoutMs = defaultIdleTimeoutMs;
    std::optional<QString> m_expectedState;
    std::optional<Result<QString>> m_result;
    std::function<void(Result<QString>)> m_waiter;
    bool m_finished = false;
};

} // namespace kv::contacts
