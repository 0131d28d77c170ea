/*
 * Serves scripted HTTP/1.1 replies to tests on the loopback interface. Each accepted socket
 * collects its bytes in its own buffer until the header block and the announced body have arrived;
 * the request is then recorded and answered at once. Replies are taken in queue order by a shared
 * counter, and the last one repeats. When nothing is queued, a default 200 JSON reply with an
 * empty body goes out. Every reply closes its connection, so each request needs a new one.
 */
#include "FakeHttpServer.h"

#include <QTcpSocket>

namespace kv::test {

namespace {

// Gives only the reason phrase of the status line: a status not listed still goes out with its own
// number, followed by the generic phrase "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system choose a free port, which baseUrl reads back later; a failed listen
    // is not reported here.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

FakeHttpServer::~FakeHttpServer()
{
    // A connection still open (a request the client gave up on) would otherwise go with the server
    // member, after the buffers its handler clears are gone.
    qDeleteAll(m_server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly));
}

void FakeHttpServer::reply(int status, const QByteArray& body, const QByteArray& contentType)
{
    Reply r;
    r.status = status;
    r.contentType = contentType;
    r.chunks = {body};
    enqueue(r);
}

void FakeHttpServer::replyStream(const QList<QByteArray>& chunks, bool cutShort)
{
    Reply r;
    r.contentType = "text/event-stream";
    r.chunks = chunks;
    r.chunked = true;
    r.cutShort = cutShort;
    enqueue(r);
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket's buffer goes when the socket does, whether it is deleted after its
        // disconnect or by the destructor.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void FakeHttpServer::onData(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // Without the blank line that ends the headers, the request is incomplete; the next readyRead
    // appends more bytes and the parse starts over.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A request with no Content-Length counts as bodiless. For example, headers ending at offset
    // 100 with a length of 20 need 100 + 4 + 20 = 124 buffered bytes before an answer.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Cleared so that the socket's next bytes start a fresh request rather than being parsed after
    // the old one.
    buffer.clear();
    m_requests.append(request);
    respond(socket);
}

void FakeHttpServer::respond(QTcpSocket* socket)
{
    // The index is clamped to the last reply: with two replies queued, the third and every later
    // request get the second. m_next itself keeps counting.
    const Reply reply = m_replies.isEmpty() ? Reply{} : m_replies.value(std::min<int>(m_next, m_replies.size() - 1));
    ++m_next;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Connection: close\r\n";
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(head);
        for (qsizetype i = 0; i < reply.chunks.size(); ++i) {
            const QByteArray& chunk = reply.chunks.at(i);
            // The last chunk announces 100 bytes more than it carries. Neither its closing CRLF
            // nor the zero-size terminating chunk follows.
            if (reply.cutShort && i == reply.chunks.size() - 1) {
                // The connection drops in the middle of a chunk, so the client cannot take the
                // stream for complete.
                socket->write(QByteArray::number(chunk.size() + 100, 16) + "\r\n" + chunk);
            } else {
                socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            }
            socket->flush();
        }
        if (!reply.cutShort)
            socket->write("0\r\n\r\n");
    } else {
        const QByteArray body = reply.chunks.join();
        // Here the cut is made by Content-Length alone: a 40-byte body announces 140.
        const qsizetype announced = reply.cutShort ? body.size() + 100 : body.size();
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n";
        socket->write(head + body);
    }
    // A graceful close: everything written arrives, and a cut-short body simply stops.
    socket->disconnectFromHost();
}

} // namespace kv::test
