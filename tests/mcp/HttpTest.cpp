/*
 * Tests the HTTP transport at three levels: the request decision made by processRequest and the
 * response bytes, an in-process HttpServer answering real loopback sockets through an McpServer,
 * and the built program started as a child process. Clients are blocking POSIX sockets run on
 * other threads. The test thread meanwhile pumps the Qt event loop through whileServing or
 * serveUntil, since the in-process server accepts, reads and answers only while events are
 * processed. The child-process tests call talk directly, because that server has its own loop.
 */
#include "HttpProtocol.h"
#include "HttpServer.h"
#include "McpServer.h"
#include "McpTestSupport.h"

#include "EventLoop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kv::mcp;
using namespace kv::mcp::test;
using namespace std::chrono_literals;

namespace {

// Builds a POST to /mcp with a loopback Host, a JSON content type and a Content-Length counted
// from the body; each line in extraHeaders must end in CR LF, and they are inserted before
// Content-Length.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

const QByteArray kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// A null type means the response has no Content-Type header at all.
QByteArray respond(const char* status, const char* type, const QByteArray& body)
{
    return httpResponse(status, type ? std::optional<QByteArrayView>(type) : std::nullopt, body);
}

} // namespace

// Every response carries Content-Length and Connection: close; 31 is the byte length of the 405
// text. No reply becomes 202 with an empty body, and a reply becomes 200 with compact JSON.
TEST(HttpProtocol, ResponseBytes)
{
    EXPECT_EQ(respond("200 OK", nullptr, {}),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(respond("405 Method Not Allowed", "text/plain", "POST JSON-RPC to this endpoint."),
              QByteArray("HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain\r\nContent-Length: 31\r\n"
                         "Connection: close\r\n\r\nPOST JSON-RPC to this endpoint."));
    EXPECT_EQ(replyResponse(std::nullopt),
              QByteArray("HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(replyResponse(json(R"({"id":1})")),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\nConnection: "
                         "close\r\n\r\n{\"id\":1}"));
}

// processRequest returns Incomplete while the head or the declared body is still arriving,
// Dispatch with the parsed message, or Respond with exact bytes. The table maps the first two to
// marker strings and compares the third byte for byte.
TEST(HttpProtocol, Requests)
{
    const QByteArray badJson = respond("400 Bad Request", "application/json", R"({"error":"invalid json"})");
    const QByteArray unauthorized = respond("401 Unauthorized", "application/json", R"({"error":"unauthorized"})");
    const QByteArray forbidden = respond("403 Forbidden", "application/json", R"({"error":"forbidden"})");
    const QByteArray tooLarge =
        respond("413 Payload Too Large", "application/json", R"({"error":"request too large"})");
    const QByteArray empty405 = respond("405 Method Not Allowed", "text/plain", {});
    const QByteArray get405 = respond("405 Method Not Allowed", "text/plain", "POST JSON-RPC to this endpoint.");
    const QByteArray headOk = respond("200 OK", nullptr, {});
    const QByteArray badRequest = respond("400 Bad Request", nullptr, {});
    const QByteArray dispatch = "dispatch";
    const QByteArray incomplete = "incomplete";
    const std::optional<QString> noToken;
    const std::optional<QString> token = QStringLiteral("s3cret");

    const struct
    {
        const char* label;
        QByteArray request;
        std::optional<QString> token;
        // expected is either one of the two markers or the full response that must be sent.
        QByteArray expected;
    } cases[] = {
        {"no blank line yet", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n", noToken, incomplete},
        {"body still coming", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 50\r\n\r\n{\"id\"", noToken,
         incomplete},
        {"complete", post(kPing), noToken, dispatch},
        {"bytes after the body are ignored", post(kPing) + "GET / HTTP/1.1\r\n\r\n", noToken, dispatch},
        {"any path", "POST /anything/else?x=1 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", noToken,
         dispatch},
        {"no content length", "POST / HTTP/1.1\r\nHost: localhost\r\n\r\n{\"id\":1}", noToken, badJson},
        // A Content-Length is digits only: anything else is no length, and a proxy could read it as another.
        {"content length not a number", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5x\r\n\r\n{\"a\":1}",
         noToken, badRequest},
        {"content length with a plus sign", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: +40\r\n\r\n{}",
         noToken, badRequest},
        {"content length with a sign and leading zeros",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: +0000000000000000000002\r\n\r\n{}", noToken,
         badRequest},
        {"content length with many leading zeros",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0000000000000000000002\r\n\r\n{}", noToken, dispatch},
        {"content length around spaces", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length:  2 \r\n\r\n{}", noToken,
         dispatch},
        {"content length empty", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length:\r\n\r\n{}", noToken,
         badRequest},
        {"content length of two numbers", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2 2\r\n\r\n{}",
         noToken, badRequest},
        {"content length in hexadecimal", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0x2\r\n\r\n{}",
         noToken, badRequest},
        {"content length in other digits",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: \xef\xbc\x92\r\n\r\n{}", noToken, badRequest},
        {"content length beyond 64 bits",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 99999999999999999999\r\n\r\n{}", noToken, tooLarge},
        {"content length of 19 digits",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 9000000000000000000\r\n\r\n{}", noToken, tooLarge},
        {"negative content length", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: -5\r\n\r\n", noToken,
         respond("400 Bad Request", nullptr, {})},
        {"batch array", post("[" + kPing + "]"), noToken, badJson},
        {"not json", post("hello"), noToken, badJson},
        {"head not UTF-8", "POST /\xff HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", noToken,
         respond("400 Bad Request", nullptr, {})},
        {"GET", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", noToken, get405},
        {"HEAD", "HEAD / HTTP/1.1\r\nHost: localhost\r\n\r\n", noToken, headOk},
        {"lower-case method", "post / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", noToken, empty405},
        {"PUT", "PUT / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", noToken, empty405},
        {"DELETE", "DELETE / HTTP/1.1\r\nHost: localhost\r\n\r\n", noToken, empty405},
        {"OPTIONS", "OPTIONS / HTTP/1.1\r\nHost: localhost\r\n\r\n", noToken, empty405},
        {"empty request line", "\r\nHost: localhost\r\n\r\n", noToken, empty405},
        {"token accepted", post(kPing, "Authorization: Bearer s3cret\r\n"), token, dispatch},
        {"header name in capitals", post(kPing, "AUTHORIZATION:   Bearer s3cret\t\r\n"), token, dispatch},
        {"scheme in lower case", post(kPing, "Authorization: bearer s3cret\r\n"), token, unauthorized},
        {"wrong token", post(kPing, "Authorization: Bearer s3cret2\r\n"), token, unauthorized},
        {"no token sent", post(kPing), token, unauthorized},
        {"HEAD without token", "HEAD / HTTP/1.1\r\nHost: localhost\r\n\r\n", token, unauthorized},
        {"GET without token", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", token, unauthorized},
        {"empty token checks nothing", post(kPing), QString(""), dispatch},
        {"localhost with port", "POST / HTTP/1.1\r\nHost: localhost:8765\r\nContent-Length: 2\r\n\r\n{}", noToken,
         dispatch},
        {"IPv6 loopback", "POST / HTTP/1.1\r\nHost: [::1]:8765\r\nContent-Length: 2\r\n\r\n{}", noToken, dispatch},
        {"foreign host", "POST / HTTP/1.1\r\nHost: evil.example:8765\r\nContent-Length: 2\r\n\r\n{}", noToken,
         forbidden},
        {"look-alike host", "POST / HTTP/1.1\r\nHost: 127.0.0.1.evil.example\r\nContent-Length: 2\r\n\r\n{}", noToken,
         forbidden},
        {"foreign origin", post(kPing, "Origin: http://evil.example\r\n"), noToken, forbidden},
        {"null origin", post(kPing, "Origin: null\r\n"), noToken, forbidden},
        {"local origin", post(kPing, "Origin: http://localhost:3000\r\n"), noToken, dispatch},
        {"foreign origin before the token", post(kPing, "Origin: https://evil.example\r\n"), token, forbidden},
        {"declared body too large", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 9000000\r\n\r\n", noToken,
         tooLarge},
        {"head too large", "POST / HTTP/1.1\r\nX: " + QByteArray(qsizetype{8} * 1024 * 1024, 'a'), noToken, tooLarge},
        // Heads other parsers could read differently are refused at once.
        {"no Host", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", noToken, badRequest},
        {"no Host, HTTP/1.0", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}", noToken, badRequest},
        {"two Host headers, the last local",
         "POST / HTTP/1.1\r\nHost: evil.example\r\nHost: localhost\r\n"
         "Content-Length: 2\r\n\r\n{}",
         noToken, badRequest},
        {"two equal Host headers",
         "POST / HTTP/1.1\r\nHost: localhost\r\nhost: localhost\r\nContent-Length: 2\r\n\r\n{}", noToken, badRequest},
        {"two Origin headers", post(kPing, "Origin: http://evil.example\r\nOrigin: http://localhost\r\n"), noToken,
         badRequest},
        {"two Authorization headers", post(kPing, "Authorization: Bearer wrong\r\nAuthorization: Bearer s3cret\r\n"),
         token, badRequest},
        {"two Content-Length headers",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}", noToken, badRequest},
        {"Content-Length with Transfer-Encoding",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}", noToken,
         badRequest},
        {"Transfer-Encoding alone",
         "POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", noToken,
         badRequest},
        {"bare LF line endings", "POST / HTTP/1.1\nHost: localhost\nContent-Length: 2\n\n{}", noToken, badRequest},
        {"bare LF before the head is complete", "POST / HTTP/1.1\nHost: loc", noToken, badRequest},
        {"one bare LF among CR LF", "POST / HTTP/1.1\r\nHost: localhost\nContent-Length: 2\r\n\r\n{}", noToken,
         badRequest},
        {"bare CR", "POST / HTTP/1.1\r\nHost: localhost\rX: y\r\nContent-Length: 2\r\n\r\n{}", noToken, badRequest},
        {"CR at the end of what arrived so far", "POST / HTTP/1.1\r\nHost: localhost\r", noToken, incomplete},
        {"bare LF in the body is the body's business",
         "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\n{\n\"id\":1\n}\n", noToken, dispatch},
    };
    for (const auto& c : cases) {
        // HttpGuard carries only the token; the Host and Origin rules apply without any setting,
        // and an empty token turns the Authorization check off.
        const HttpDecision decision = processRequest(c.request, HttpGuard{c.token});
        QByteArray got;
        switch (decision.kind) {
        case HttpDecision::Kind::Incomplete:
            got = incomplete;
            break;
        case HttpDecision::Kind::Dispatch:
            got = dispatch;
            break;
        case HttpDecision::Kind::Respond:
            got = decision.response;
            break;
        }
        EXPECT_EQ(got, c.expected) << c.label;
    }
    // With two requests back to back, only the first one's body becomes the message.
    EXPECT_EQ(processRequest(post(kPing) + post("{}"), HttpGuard{}).message, json(kPing));
}

// Only the result is checked here: equal inputs match, and any difference in content or length,
// including an empty input, does not.
TEST(HttpProtocol, ConstantTimeComparisonIsStillAComparison)
{
    EXPECT_TRUE(constantTimeEquals("Bearer abc", "Bearer abc"));
    EXPECT_FALSE(constantTimeEquals("Bearer abd", "Bearer abc"));
    EXPECT_FALSE(constantTimeEquals("Bearer ab", "Bearer abc"));
    EXPECT_FALSE(constantTimeEquals("Bearer abcd", "Bearer abc"));
    EXPECT_FALSE(constantTimeEquals("", "Bearer abc"));
}

namespace {

// A blocking client on its own thread, so the server's event loop keeps running here. `connected`
// runs once the connection is made (the server may not have taken it from its queue yet).
QByteArray talk(quint16 port, const std::vector<QByteArray>& chunks, std::chrono::milliseconds gap = 0ms,
                bool closeWriting = false, const std::function<void()>& connected = {})
{
    // Connects to the loopback address on the given port; a failed connect returns marker text, so
    // the comparison shows it instead of hanging.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only keeps a server that never answers from hanging the case.
    timeval timeout{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    // The callback lets a caller learn that the connection exists before any bytes are sent.
    if (connected) {
        connected();
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process; send results are ignored, and the gap sleeps after each chunk.
    for (const QByteArray& chunk : chunks) {
        ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
        std::this_thread::sleep_for(gap);
    }
    // Closing only the write side tells the server no more bytes are coming while its answer can
    // still be read.
    if (closeWriting) {
        ::shutdown(fd, SHUT_WR);
    }
    QByteArray received;
    char buffer[65536];
    // Responses end with the connection closing, so reading runs until recv returns 0; an error,
    // such as the 60-second receive timeout, appends "<timeout>" to what arrived.
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            received += "<timeout>";
            break;
        }
        received.append(buffer, got);
    }
    ::close(fd);
    return received;
}

// Runs the client on its own thread and processes Qt events every millisecond until it finishes;
// get passes on the client's result or exception.
template <typename F>
auto whileServing(F&& client)
{
    auto result = std::async(std::launch::async, std::forward<F>(client));
    while (result.wait_for(1ms) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return result.get();
}

// The fixture owns the tools, the MCP server and the HTTP server; the members are destroyed in
// reverse order, so m_http, whose handler calls m_server, goes first.
class HttpServing : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        useFixture(QStringLiteral("finance.json"));
        m_tools = std::make_unique<McpTools>(tools());
        m_server = std::make_unique<McpServer>(*m_tools, false);
    }

    // Replacing m_http destroys any earlier server. listen(0) binds a free port, which port()
    // reads back.
    void serve(HttpServer::Settings settings = {})
    {
        m_http = std::make_unique<HttpServer>([this](const QJsonObject& m) { return m_server->handle(m); }, settings);
        ASSERT_TRUE(m_http->listen(0));
    }

    quint16 port() const { return m_http->port(); }

    std::unique_ptr<McpTools> m_tools;
    std::unique_ptr<McpServer> m_server;
    std::unique_ptr<HttpServer> m_http;
};

// The payee doubles as the JSON-RPC id, so each concurrent reply and each written transaction can
// be told apart.
QByteArray addRequest(const QString& payee)
{
    return post(
        QJsonDocument(QJsonObject{{"jsonrpc", "2.0"},
                                  {"id", payee},
                                  {"method", "tools/call"},
                                  {"params", QJsonObject{{"name", "add_transaction"},
                                                         {"arguments", QJsonObject{{"amount", 1}, {"payee", payee}}}}}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

// The ids must come back as the same bytes: 2^64 + 1 does not fit in 64 bits or a double, "1.0"
// must not become 1, and the escaped string must stay escaped. The id is therefore not rebuilt
// from a parsed number or string. The reply's keys come out in sorted order.
TEST_F(HttpServing, IdsComeBackExactlyAsTheyCame)
{
    serve();
    for (const QByteArray& id : {QByteArray("18446744073709551617"), QByteArray("1.0"), QByteArray(R"("\u00e9")")}) {
        SCOPED_TRACE(id.toStdString());
        const QByteArray response = whileServing(
            [&] { return talk(port(), {post(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})")}); });
        EXPECT_TRUE(response.endsWith("\r\n\r\n{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}"))
            << response.toStdString();
    }
}

TEST_F(HttpServing, RequestInPiecesIsAnsweredOnceComplete)
{
    serve();
    const QByteArray request = post(kPing);
    // split is just past the blank line. The first piece ends with the last header's CR LF, the
    // second carries the blank line's CR LF and the body's first byte, and the third carries the
    // rest, each 20 ms apart.
    const qsizetype split = request.indexOf("\r\n\r\n") + 4;
    const QByteArray response = whileServing([&] {
        return talk(port(), {request.left(split - 2), request.mid(split - 2, 3), request.mid(split + 1)}, 20ms);
    });
    EXPECT_EQ(response, replyResponse(json(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
}

// A notification over HTTP gets 202 with no body, but its write still runs: the Trip goal goes
// from 450 to 455.
TEST_F(HttpServing, NotificationGets202AndStillRuns)
{
    serve();
    const QByteArray response = whileServing([&] {
        return talk(
            port(),
            {post(
                R"({"method":"tools/call","params":{"name":"add_to_goal","arguments":{"goal":"Trip","amount":5}}})")});
    });
    EXPECT_EQ(response, replyResponse(std::nullopt));
    EXPECT_EQ(readObject(m_path).value(u"goals").toArray().at(0).toObject().value(u"saved").toDouble(), 455);
}

// With a 100 ms idle limit, each stalled client gets no bytes at all before the close: a body cut
// short with the write side closed, a bare request line, and a connection that sends nothing.
TEST_F(HttpServing, IncompleteRequestsAndIdleConnectionsAreClosedWithoutAnswer)
{
    HttpServer::Settings settings;
    settings.idleTimeout = 100ms;
    serve(settings);
    EXPECT_EQ(whileServing([&] {
                  return talk(port(), {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100\r\n\r\n{"}, 0ms,
                              true);
              }),
              QByteArray());
    EXPECT_EQ(whileServing([&] { return talk(port(), {"POST / HTTP/1.1\r\n"}); }), QByteArray());
    EXPECT_EQ(whileServing([&] { return talk(port(), {}); }), QByteArray());
}

// The limit is 64 KiB, and the request declares over 100 KiB of body, which is answered with 413
// instead of being read in.
TEST_F(HttpServing, OversizedRequestIsRefused)
{
    HttpServer::Settings settings;
    settings.maxRequestBytes = qsizetype{64} * 1024;
    serve(settings);
    const QByteArray response =
        whileServing([&] { return talk(port(), {post(QByteArray(qsizetype{100} * 1024, ' ') + kPing)}); });
    EXPECT_TRUE(response.startsWith("HTTP/1.1 413 Payload Too Large\r\n")) << response.left(100).constData();
}

// Four clients add a transaction at the same time; each payee must appear exactly once in the
// file, so no write is lost or made twice.
TEST_F(HttpServing, ConcurrentAdditionsBothLand)
{
    serve();
    const auto client = [this](const QString& payee) {
        return std::async(std::launch::async, [this, payee] { return talk(port(), {addRequest(payee)}); });
    };
    std::vector<std::future<QByteArray>> calls;
    for (const char* payee : {"First", "Second", "Third", "Fourth"}) {
        calls.push_back(client(QString::fromLatin1(payee)));
    }
    for (auto& call : calls) {
        while (call.wait_for(1ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(call.get().startsWith("HTTP/1.1 200 OK\r\n"));
    }
    QStringList payees;
    for (const QJsonValue tx : readObject(m_path).value(u"transactions").toArray()) {
        payees << tx.toObject().value(u"payee").toString();
    }
    for (const char* payee : {"First", "Second", "Third", "Fourth"}) {
        EXPECT_EQ(payees.count(QString::fromLatin1(payee)), 1) << payee;
    }
}

namespace {

// The child process and the standard error text read until the first newline.
struct Started
{
    std::unique_ptr<QProcess> process;
    QByteArray line;
};

// Points the program at the test data file and removes the token variable, so only the --token
// argument decides; standard error is read in 100 ms waits until a full line arrives or the
// process stops.
Started startHttpProgram(const QStringList& args, const QString& dataFile)
{
    Started started;
    started.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORB_DATA_FILE"), dataFile);
    env.remove(QStringLiteral("QUORB_MCP_TOKEN"));
    started.process->setProcessEnvironment(env);
    started.process->start(QStringLiteral(QUORB_MCP_BIN), args);
    started.process->waitForStarted(10'000);
    while (!started.line.endsWith('\n') && started.process->state() == QProcess::Running) {
        started.process->waitForReadyRead(100);
        started.line += started.process->readAllStandardError();
    }
    return started;
}

// Takes the digits between the colon after the loopback address and the next space, for example
// 43210 from "...:43210 (token required)".
quint16 portOf(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':', line.indexOf("127.0.0.1"));
    return quint16(line.mid(colon + 1, line.indexOf(' ', colon) - colon - 1).toUInt());
}

} // namespace

// The program prints one line that names its port and says whether a token is required. The token
// check is tested over the wire: HEAD without it gets 401, and a ping with it gets the normal
// reply. Nothing more may be written to standard error after that line. An empty --token starts
// the program without a token, and the line ends with a warning instead.
TEST_F(HttpServing, ProgramAnnouncesItselfAndGuardsWithTheToken)
{
    Started started = startHttpProgram(
        {QStringLiteral("--http"), QStringLiteral("0"), QStringLiteral("--token"), QStringLiteral("s3cret")}, m_path);
    ASSERT_TRUE(started.line.startsWith("Quorb MCP HTTP listening on 127.0.0.1:")) << started.line.constData();
    EXPECT_TRUE(started.line.endsWith(" (token required)\n"));
    const quint16 port = portOf(started.line);
    EXPECT_EQ(talk(port, {"HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}),
              respond("401 Unauthorized", "application/json", R"({"error":"unauthorized"})"));
    EXPECT_EQ(talk(port, {post(kPing, "Authorization: Bearer s3cret\r\n")}),
              replyResponse(json(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
    started.process->kill();
    started.process->waitForFinished();
    EXPECT_EQ(started.process->readAllStandardError(), QByteArray()) << "nothing after the start-up line";

    Started open =
        startHttpProgram({QStringLiteral("--http"), QStringLiteral("0"), QStringLiteral("--token"), QString()}, m_path);
    EXPECT_TRUE(open.line.endsWith(" (no token \xE2\x80\x94 keep on a private network!)\n")) << open.line.constData();
    open.process->kill();
    open.process->waitForFinished();
}

// A port already held by another listener makes the program print one line and exit with code 1.
TEST_F(HttpServing, ProgramExitsWhenItCannotListen)
{
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(occupier.serverPort());
    Started started = startHttpProgram({QStringLiteral("--http"), port}, m_path);
    started.process->waitForFinished(10'000);
    started.line += started.process->readAllStandardError();
    EXPECT_EQ(started.process->exitCode(), 1);
    EXPECT_EQ(started.line, "Quorb MCP: could not listen on port " + port.toLatin1() + "\n");
}

namespace {

// Same connection as talk but without a timeout, returning the descriptor, or −1 on failure, for
// tests that send and check bytes themselves.
int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed the connection (end of stream or reset), without waiting.
bool closedByServer(int fd)
{
    // recv returning 0 is an orderly close, and an error other than would-block counts as a reset;
    // a byte that has arrived, or nothing yet, means still open.
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Processes events up to 5 ms a turn until the predicate holds; returns false once the limit
// passes, so a stuck server fails the case instead of hanging it.
template <typename Predicate>
bool serveUntil(Predicate done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

TEST_F(HttpServing, TricklingClientsAtTheCapDoNotKeepOthersOut)
{
    // The shipped cap of connections, and time limits no trickler reaches while the case runs: the
    // newcomer is answered only if a trickler makes room for it, never because one timed out.
    HttpServer::Settings settings;
    settings.idleTimeout = std::chrono::hours(1);
    settings.requestTimeout = std::chrono::hours(1);
    serve(settings);
    // maxConnections keeps its default here, so the test uses the cap the server is built with.
    const int cap = settings.maxConnections;
    std::vector<int> tricklers;
    for (int i = 0; i < cap; ++i) {
        const int fd = connectTo(port());
        ASSERT_GE(fd, 0);
        // The start of a request, one byte, as a client sending one byte every ten seconds would.
        ASSERT_EQ(::send(fd, "P", 1, MSG_NOSIGNAL), 1);
        tricklers.push_back(fd);
        // Waiting until each connection is counted fixes their order, so the first one opened is
        // surely the oldest.
        ASSERT_TRUE(serveUntil([&] { return m_http->openConnections() == i + 1; }, 30s));
    }

    const QByteArray response = whileServing([&] { return talk(port(), {post(kPing)}); });
    EXPECT_EQ(response, replyResponse(json(R"({"jsonrpc":"2.0","id":1,"result":{}})")));

    // The oldest trickler made room; the others are still connected.
    EXPECT_TRUE(serveUntil([&] { return closedByServer(tricklers.front()); }, 30s));
    for (size_t i = 1; i < tricklers.size(); ++i) {
        EXPECT_FALSE(closedByServer(tricklers[i])) << i;
    }
    for (const int fd : tricklers) {
        ::close(fd);
    }
}

// Checks the whole-request deadline, separate from the idle limit.
TEST_F(HttpServing, RequestMustArriveWholeWithinItsDeadline)
{
    HttpServer::Settings settings;
    settings.idleTimeout = std::chrono::hours(1); // only the whole request's deadline can end it
    settings.requestTimeout = 300ms;
    serve(settings);
    const int fd = connectTo(port());
    ASSERT_GE(fd, 0);
    const QByteArray request = post(kPing);
    const auto start = std::chrono::steady_clock::now();
    qsizetype sent = 0;
    // A byte every 20 ms never lets the idle timer run out; the deadline still does.
    const bool closed = serveUntil(
        [&] {
            if (closedByServer(fd)) {
                return true;
            }
            // One more byte goes out each time at least sent × 20 ms have passed, and never the
            // last one, so the request stays incomplete however long it runs.
            if (sent < request.size() - 1 && std::chrono::steady_clock::now() - start > sent * 20ms) {
                ::send(fd, request.constData() + sent, 1, MSG_NOSIGNAL);
                ++sent;
            }
            return false;
        },
        60s);
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(closed);
    // A lower bound only: a loaded machine makes the wait longer, never shorter.
    EXPECT_GE(after.count(), 250) << "closed before its deadline";
    // A byte goes out every 20 ms at the soonest, one a turn of the loop, so the whole request takes
    // seconds to send: closed before it was complete, the deadline did it.
    EXPECT_LT(sent, request.size() - 1);
    ::close(fd);

    // A request that arrives within its deadline is answered, however it is cut up. The deadline
    // here is far longer than a loaded machine takes to send it.
    settings.requestTimeout = 30s;
    // A new server with a 30-second deadline shows the deadline does not refuse slow but complete
    // requests; the two pieces arrive 50 ms apart.
    serve(settings);
    const QByteArray response = whileServing([&] { return talk(port(), {request.left(10), request.mid(10)}, 50ms); });
    EXPECT_EQ(response, replyResponse(json(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
}

// With a cap of 2, two connections whose requests have fully arrived wait on a handler held by a
// promise. The third connection must stay queued instead of evicting either of them, and all three
// are answered once the handler is released.
TEST_F(HttpServing, ConnectionsWaitingForTheirToolCallAreNeverClosedToMakeRoom)
{
    HttpServer::Settings settings;
    settings.maxConnections = 2;
    // A handler that holds the one worker until released, as a long tool call would.
    std::promise<void> release;
    // A shared future is copied into the handler, so every call waits on the same release.
    std::shared_future<void> released = release.get_future().share();
    m_http = std::make_unique<HttpServer>(
        [this, released](const QJsonObject& m) {
            released.wait();
            return m_server->handle(m);
        },
        settings);
    ASSERT_TRUE(m_http->listen(0));
    auto first = std::async(std::launch::async, [&] { return talk(port(), {post(kPing)}); });
    auto second = std::async(std::launch::async, [&] { return talk(port(), {post(kPing)}); });
    // receivingConnections of 0 means both requests have been read and are now waiting on the
    // handler, not on their clients.
    ASSERT_TRUE(serveUntil([&] { return m_http->openConnections() == 2 && m_http->receivingConnections() == 0; }, 5s));
    // A third waits in the listen queue instead of closing one of them: once it is connected, the
    // server has it to take at its next look.
    std::promise<void> connected;
    auto third = std::async(std::launch::async, [&] {
        return talk(port(), {post(kPing)}, 0ms, false, [&connected] { connected.set_value(); });
    });
    connected.get_future().wait();
    kv::test::settle();
    // After the third client has connected and the server has had a chance to run, it still holds
    // only the two busy connections.
    EXPECT_EQ(m_http->openConnections(), 2);
    release.set_value();
    const QByteArray answer = replyResponse(json(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
    for (auto* call : {&first, &second, &third}) {
        // Each future is waited on while events are processed, since the server writes the answers
        // only while its loop turns.
        ASSERT_TRUE(serveUntil([&] { return call->wait_for(0ms) == std::future_status::ready; }, 10s));
        EXPECT_EQ(call->get(), answer);
    }
}
