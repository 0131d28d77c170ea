#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace kv::test {

// A small HTTP/1.1 server on 127.0.0.1 standing in for an outside service. It records every
// request and answers each with the next scripted reply (the last one repeats).
class FakeHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                     // path and query exactly as sent
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        // Sent as they are; with `chunked`, each chunk is its own chunk written separately.
        QList<QByteArray> chunks;
        bool chunked = false;
        // Close the connection after the chunks without finishing the body.
        bool cutShort = false;
    };

    FakeHttpServer();
    ~FakeHttpServer() override;

    // "http://127.0.0.1:<port>", for the QUORB_URL_* variables.
    QString baseUrl() const;

    void enqueue(const Reply& reply) { m_replies.append(reply); }
    void reply(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    // A 200 event stream sent in separate chunks, one per chunk.
    void replyStream(const QList<QByteArray>& chunks, bool cutShort = false);

    const QList<Request>& requests() const { return m_requests; }
    const Request& lastRequest() const { return m_requests.constLast(); }

private:
    void onConnection();
    void onData(QTcpSocket* socket);
    void respond(QTcpSocket* socket);

    QTcpServer m_server;
    QList<Reply> m_replies;
    int m_next = 0;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace kv::test
