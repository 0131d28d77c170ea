#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::test {

// An event stream on 127.0.0.1 that stays open until the test says more: it answers each request
// with a 200 head and then writes only the chunks the test pushes, so a reply can be caught while
// it is still running. The test ends the body properly or cuts it off, after waiting for the
// client to show it read what came before, so no close can race the client's reading.
class HeldStreamServer : public QObject
{
public:
    enum class Framing
    {
        Chunked,
        // No length and no chunks: the body ends where the server closes, so a cut looks exactly
        // like an end to the transport.
        Unframed,
    };

    explicit HeldStreamServer(Framing framing = Framing::Chunked)
        : m_framing(framing)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    ++m_disconnects;
                    socket->deleteLater();
                });
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool hasClient() const { return m_client != nullptr && m_client->state() == QAbstractSocket::ConnectedState; }
    int requests() const { return m_requests; }
    int disconnects() const { return m_disconnects; }
    const QByteArray& lastBody() const { return m_lastBody; }

    void push(const QByteArray& chunk)
    {
        if (!m_client)
            return;
        if (m_framing == Framing::Chunked)
            m_client->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        else
            m_client->write(chunk);
        m_client->flush();
    }
    void finish()
    {
        if (!m_client)
            return;
        if (m_framing == Framing::Chunked)
            m_client->write("0\r\n\r\n");
        close();
    }
    // Writes `partial` and drops the connection in the middle of the body: in a chunk that
    // announced more bytes, or, unframed, simply there.
    void cut(const QByteArray& partial)
    {
        if (!m_client)
            return;
        if (m_framing == Framing::Chunked)
            m_client->write(QByteArray::number(partial.size() + 100, 16) + "\r\n" + partial);
        else
            m_client->write(partial);
        close();
    }

private:
    void onData(QTcpSocket* socket)
    {
        m_buffer += socket->readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : m_buffer.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (m_buffer.size() < headEnd + 4 + length)
            return;
        m_lastBody = m_buffer.mid(headEnd + 4, length);
        m_buffer.clear();
        ++m_requests;
        m_client = socket;
        socket->write(m_framing == Framing::Chunked ? "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                                      "Transfer-Encoding: chunked\r\n\r\n"
                                                    : "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                                      "Connection: close\r\n\r\n");
        socket->flush();
    }
    // A graceful close: everything written arrives first.
    void close()
    {
        m_client->flush();
        m_client->disconnectFromHost();
        m_client = nullptr;
    }

    Framing m_framing;

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QByteArray m_lastBody;
    int m_requests = 0;
    int m_disconnects = 0;
};

} // namespace kv::test
