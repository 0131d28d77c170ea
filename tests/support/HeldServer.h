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
                    m_bytes += socket->readAll().size();
                    if (!m_asked.contains(socket))
                        m_asked.append(socket);
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_dropped; });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool seen() const { return !m_asked.isEmpty(); }
    // The connections that sent a request, and those the other side closed: a request whose
    // connection is gone can never be answered, so nothing of it can arrive any more.
    int asked() const { return int(m_asked.size()); }
    int dropped() const { return m_dropped; }
    // Every connection made, and every byte received on them, sent in part or whole.
    int connections() const { return int(m_sockets.size()); }
    qint64 bytesReceived() const { return m_bytes; }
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
    QList<QTcpSocket*> m_asked;
    int m_dropped = 0;
    qint64 m_bytes = 0;
};

} // namespace kv::test
