#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace kv::test {

// A server on 127.0.0.1 whose answers are written byte for byte by the test: a canned head and body,
// a body far larger than any client should read, or a body that trickles in forever. It records
// the raw bytes of every request, so a test can tell whether a credential reached it.
class RawHttpServer : public QObject
{
public:
    RawHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { onData(socket, *buffer); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // `head` is the status line and the header lines, each ending in CRLF; the blank line is added.
    void answer(const QByteArray& head, const QByteArray& body = {})
    {
        m_mode = Mode::Canned;
        m_head = head;
        m_body = body;
    }
    // A 200 whose body of `bytes` bytes comes in chunks, written as fast as the client takes them.
    void flood(qint64 bytes, const QByteArray& contentType = "application/octet-stream")
    {
        m_mode = Mode::Flood;
        m_floodBytes = bytes;
        m_head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n";
    }
    // A 200 whose chunked body gets one more byte every `intervalMs` and never ends.
    void drip(int intervalMs)
    {
        m_mode = Mode::Drip;
        m_dripMs = intervalMs;
        m_head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
    }

    int requestCount() const { return int(m_requests.size()); }
    // Every request as it arrived: request line, headers and body.
    const QList<QByteArray>& requests() const { return m_requests; }
    QByteArray everythingReceived() const { return m_requests.join() + m_partial; }

private:
    enum class Mode
    {
        Canned,
        Flood,
        Drip,
    };

    void onData(QTcpSocket* socket, QByteArray& buffer)
    {
        buffer += socket->readAll();
        m_partial = buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        m_requests.append(buffer.left(headEnd + 4 + length));
        buffer.clear();
        m_partial.clear();
        respond(socket);
    }

    void respond(QTcpSocket* socket)
    {
        switch (m_mode) {
        case Mode::Canned:
            socket->write(m_head + "\r\n" + m_body);
            socket->disconnectFromHost();
            return;
        case Mode::Flood: {
            socket->write(m_head + "\r\n");
            auto left = std::make_shared<qint64>(m_floodBytes);
            const auto more = [socket, left] {
                // Keeps a little ahead of the client instead of queueing the whole body at once.
                if (*left <= 0 || socket->bytesToWrite() > qint64(1024) * 1024)
                    return;
                const qint64 size = std::min<qint64>(*left, qint64(256) * 1024);
                *left -= size;
                socket->write(QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'x') + "\r\n");
                if (*left <= 0) {
                    socket->write("0\r\n\r\n");
                    socket->disconnectFromHost();
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        case Mode::Drip: {
            socket->write(m_head + "\r\n");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("1\r\n \r\n"); });
            timer->start(m_dripMs);
            return;
        }
        }
    }

    QTcpServer m_server;
    Mode m_mode = Mode::Canned;
    QByteArray m_head = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n";
    QByteArray m_body;
    qint64 m_floodBytes = 0;
    int m_dripMs = 100;
    QList<QByteArray> m_requests;
    QByteArray m_partial;
};

// The head of a redirect to `target`, for RawHttpServer::answer.
inline QByteArray redirectHead(int status, const QString& target)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Redirect\r\nLocation: " + target.toUtf8() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n";
}

} // namespace kv::test
