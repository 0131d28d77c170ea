#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::test {

// A stand-in that keeps every request waiting until the test releases it.
class HeldServer : public QObject
{
public:
    HeldServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    socket->readAll();
                    m_seen = true;
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_dropped; });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool seen() const { return m_seen; }
    int dropped() const { return m_dropped; }
    void release(const QByteArray& body)
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->flush();
        }
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_seen = false;
    int m_dropped = 0;
};

} // namespace kv::test
