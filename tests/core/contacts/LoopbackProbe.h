#pragma once

#include "EventLoop.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace kv::test {

// Connects `socket` to `host`:`port` and waits until the attempt ends either way (a port nobody
// listens on refuses at once); says whether it connected.
inline bool connects(QTcpSocket& socket, const QHostAddress& host, int port)
{
    socket.connectToHost(host, quint16(port));
    waitUntil([&] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Whether a connection to `port` on 127.0.0.1 is refused.
inline bool refusesConnections(int port)
{
    QTcpSocket socket;
    return !connects(socket, QHostAddress(QHostAddress::LocalHost), port);
}

} // namespace kv::test
