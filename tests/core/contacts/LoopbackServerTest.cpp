#include "core/contacts/LoopbackServer.h"

#include "EventLoop.h"
#include "LoopbackProbe.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace kv;
using namespace kv::contacts;
using kv::test::refusesConnections;
using kv::test::settle;
using kv::test::waitUntil;

namespace {

// A browser's side of one connection: sends `bytes` and collects the answer until the server closes.
class Browser
{
public:
    Browser(int port, const QByteArray& bytes)
    {
        // The bytes are written only from the connected signal. A null QByteArray means connect
        // and send nothing, which the idle and late-request tests rely on.
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        // The answer is appended on each readyRead because it may arrive in several pieces before
        // the server closes.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { answer += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { closed = true; });
        if (!bytes.isNull()) {
            QObject::connect(&m_socket, &QTcpSocket::connected, [this, bytes] { m_socket.write(bytes); });
        }
    }
    void close() { m_socket.disconnectFromHost(); }
    void send(const QByteArray& bytes) { m_socket.write(bytes); }
    // Blocks for up to 2000 ms, so the tests know the server has accepted the connection before
    // they continue.
    bool connectedOk() { return m_socket.waitForConnected(2000); }

    QByteArray answer;
    bool closed = false;

private:
    QTcpSocket m_socket;
};

QByteArray get(const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

// calls counts every callback, so tests can prove the wait ends exactly once; result holds the
// latest value.
struct Waited
{
    std::optional<Result<QString>> result;
    int calls = 0;
};

void waitOn(LoopbackServer& server, Waited& waited)
{
    server.waitForCode([&waited](Result<QString> r) {
        waited.result = r;
        ++waited.calls;
    });
}

} // namespace

struct ExtractCase
{
    const char* request;
    std::optional<QString> code;
};

class ExtractCode : public ::testing::TestWithParam<ExtractCase>
{
};

// Only an exact lowercase "code" item with '=' counts. Its value is percent-decoded, and an empty
// value gives an empty string, not nullopt. The target comes from the first line even with extra
// spaces or another path.
TEST_P(ExtractCode, ReadsOnlyTheCodeItemOfTheRequestTarget)
{
    EXPECT_EQ(LoopbackServer::extractCode(QString::fromUtf8(GetParam().request)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ExtractCode,
    ::testing::Values(ExtractCase{"GET /?code=abc&scope=x HTTP/1.1\r\nHost: a\r\n\r\n", QString("abc")},
                      ExtractCase{"GET /?scope=x&code=4%2F0Ab HTTP/1.1\r\n\r\n", QString("4/0Ab")},
                      ExtractCase{"GET /?error=access_denied HTTP/1.1\r\n\r\n", std::nullopt},
                      ExtractCase{"GET /?CODE=abc HTTP/1.1\r\n\r\n", std::nullopt},
                      ExtractCase{"GET /?code HTTP/1.1\r\n\r\n", std::nullopt},
                      ExtractCase{"GET /?code=&x=1 HTTP/1.1\r\n\r\n", QString("")},
                      ExtractCase{"GET / HTTP/1.1\r\n\r\n", std::nullopt}, ExtractCase{"GET\r\n\r\n", std::nullopt},
                      ExtractCase{"\r\n\r\n", std::nullopt},
                      ExtractCase{"GET   /favicon.ico?code=z   HTTP/1.1\r\n", QString("z")}));

// Content-Length must equal the UTF-8 byte size of the page, which the header check compares with
// page.size().
TEST(LoopbackReply, IsAlways200WithTheExactLengthOfTheUtf8Page)
{
    for (const bool gotCode : {true, false}) {
        const QByteArray reply = LoopbackServer::reply(gotCode);
        const QByteArray page = LoopbackServer::page(gotCode);
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                     QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(reply.endsWith(page));
    }
    EXPECT_EQ(LoopbackServer::page(false).size(), 141);
    EXPECT_TRUE(LoopbackServer::page(true).contains("Connected to Google"));
    EXPECT_TRUE(LoopbackServer::page(true).contains("You can return to Quorb."));
}

// The check passes when the attempt from the any-address side fails, or when it only reaches the
// loopback peer.
TEST(Loopback, ListensOnTheLoopbackAddressOnly)
{
    LoopbackServer server;
    const Result<int> port = server.start();
    ASSERT_TRUE(port);
    EXPECT_GT(port.value(), 0);
    EXPECT_TRUE(server.isListening());
    QTcpSocket outside;
    // Every non-loopback address of this machine is refused: the listener is bound to 127.0.0.1.
    EXPECT_FALSE(kv::test::connects(outside, QHostAddress(QHostAddress::AnyIPv6), port.value()) &&
                 outside.peerAddress() != QHostAddress::LocalHost);
}

// After the first code the server stops listening, so a later connection is refused and settling
// the loop adds no second callback.
TEST(Loopback, TheFirstRedirectEndsTheWaitOnceAndLaterConnectionsAreRefused)
{
    LoopbackServer server;
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    Browser first(port, get("/?code=abc&scope=x"));
    ASSERT_TRUE(waitUntil([&] { return first.closed; }));
    EXPECT_TRUE(first.answer.endsWith(LoopbackServer::page(true)));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1; }));
    ASSERT_TRUE(waited.result->ok());
    EXPECT_EQ(waited.result->value(), "abc");
    EXPECT_FALSE(server.isListening());

    EXPECT_TRUE(refusesConnections(port));
    settle();
    EXPECT_EQ(waited.calls, 1);
}

// The second connection is accepted before the first request arrives. After the wait ends it still
// gets a 200 page, but its code "two" neither replaces "one" nor fires the callback again.
TEST(Loopback, ASecondAcceptedRequestStillGetsAPageButChangesNothing)
{
    LoopbackServer server;
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    Browser second(port, QByteArray()); // accepted before the first request is answered
    ASSERT_TRUE(second.connectedOk());
    settle(); // the server takes the connection from the queue before the first request comes
    Browser first(port, get("/?code=one"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1 && first.closed; }));
    second.send(get("/?code=two"));
    ASSERT_TRUE(waitUntil([&] { return second.closed; }));
    EXPECT_TRUE(second.answer.startsWith("HTTP/1.1 200 OK\r\n"));
    settle();
    EXPECT_EQ(waited.calls, 1);
    EXPECT_EQ(waited.result->value(), "one");
}

// A redirect with error=access_denied gets the failure page and ends the wait with the Loopback
// denial error.
TEST(Loopback, ARedirectWithoutACodeEndsTheWaitWithTheDenial)
{
    LoopbackServer server;
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    Browser browser(port, get("/?error=access_denied"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1 && browser.closed; }));
    EXPECT_TRUE(browser.answer.endsWith(LoopbackServer::page(false)));
    ASSERT_FALSE(waited.result->ok());
    EXPECT_EQ(waited.result->error(), (Error{"Loopback", 2, "Authorization was cancelled or denied."}));
}

// A connection that closes silently and a target with invalid UTF-8 are both dropped without an
// answer. The wait stays open and the server keeps listening, so a later good request still
// completes.
TEST(Loopback, NothingReadableIsClosedUnansweredAndTheWaitGoesOn)
{
    LoopbackServer server;
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    Browser silent(port, QByteArray());
    ASSERT_TRUE(silent.connectedOk());
    silent.close();
    Browser garbage(port, QByteArray("GET /?code=\xff\xfe HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return garbage.closed; }));
    EXPECT_TRUE(garbage.answer.isEmpty());
    settle();
    EXPECT_EQ(waited.calls, 0);
    EXPECT_TRUE(server.isListening());

    Browser good(port, get("/?code=later"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1; }));
    EXPECT_EQ(waited.result->value(), "later");
}

// The code arrives before anyone waits and is kept. waitForCode then delivers it through the event
// loop instead of calling back inside the call.
TEST(Loopback, ACompletionBeforeTheWaiterIsKeptForIt)
{
    LoopbackServer server;
    const int port = server.start().value();
    Browser browser(port, get("/?code=early"));
    ASSERT_TRUE(waitUntil([&] { return server.isFinished(); }));
    Waited waited;
    waitOn(server, waited);
    EXPECT_EQ(waited.calls, 0); // handed over from the event loop, not inside the call
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1; }));
    EXPECT_EQ(waited.result->value(), "early");
}

// Once an expected state is set, any request whose state is missing or different gets the failure
// page and leaves the wait open, even when it carries a code or an error.
TEST(Loopback, WithAnExpectedStateOtherRequestsAreAnsweredAndIgnored)
{
    LoopbackServer server;
    const int port = server.start().value();
    server.setExpectedState("s3cret");
    Waited waited;
    waitOn(server, waited);

    for (const QByteArray& target : {QByteArray("/favicon.ico"), QByteArray("/?code=forged"),
                                     QByteArray("/?code=forged&state=wrong"), QByteArray("/?error=x&state=other")}) {
        Browser stray(port, get(target));
        ASSERT_TRUE(waitUntil([&] { return stray.closed; })) << target.constData();
        EXPECT_TRUE(stray.answer.endsWith(LoopbackServer::page(false))) << target.constData();
    }
    settle();
    EXPECT_EQ(waited.calls, 0);
    EXPECT_TRUE(server.isListening());

    Browser ours(port, get("/?state=s3cret&code=real"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1 && ours.closed; }));
    EXPECT_TRUE(ours.answer.endsWith(LoopbackServer::page(true)));
    EXPECT_EQ(waited.result->value(), "real");
}

// A 100 ms idle timeout closes a silent connection with no answer and leaves the wait and the
// listener as they were; the 10000 ms limit only bounds the test.
TEST(Loopback, AConnectionThatSendsNothingIsClosedAfterTheIdleTime)
{
    LoopbackServer server;
    server.setIdleTimeoutMs(100);
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    Browser silent(port, QByteArray());
    ASSERT_TRUE(silent.connectedOk());
    ASSERT_TRUE(waitUntil([&] { return silent.closed; }, 10000));
    EXPECT_TRUE(silent.answer.isEmpty());
    EXPECT_EQ(waited.calls, 0);
    EXPECT_TRUE(server.isListening());

    Browser good(port, get("/?code=after"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1 && good.closed; }));
    EXPECT_TRUE(good.answer.endsWith(LoopbackServer::page(true)));
    EXPECT_EQ(waited.result->value(), "after");
}

// With five times the cap of idle connections open, exactly kIdle - kCap are closed, oldest first.
// If the cap were 4, 20 would connect and indexes 0 to 15 would close. A new redirect after that
// is still served and completes the wait.
TEST(Loopback, OnlyAFewIdleConnectionsStayOpenAndARedirectStillCompletes)
{
    LoopbackServer server;
    server.setIdleTimeoutMs(60000); // here only the cap may close a connection
    const int port = server.start().value();
    Waited waited;
    waitOn(server, waited);
    constexpr int kCap = LoopbackServer::maxWaitingConnections;
    constexpr int kIdle = 5 * kCap;
    std::vector<std::unique_ptr<Browser>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<Browser>(port, QByteArray()));
        ASSERT_TRUE(idle.back()->connectedOk()) << i;
    }
    const auto closedCount = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& b) { return b->closed; });
    };
    ASSERT_TRUE(waitUntil([&] { return closedCount() == kIdle - kCap; }, 10000)) << closedCount();
    // The oldest went first; the newest still wait for their request.
    for (int i = 0; i < kIdle; ++i)
        EXPECT_EQ(idle[i]->closed, i < kIdle - kCap) << i;

    Browser redirect(port, get("/?code=real"));
    ASSERT_TRUE(waitUntil([&] { return waited.calls == 1 && redirect.closed; }, 10000));
    EXPECT_TRUE(redirect.answer.endsWith(LoopbackServer::page(true)));
    EXPECT_EQ(waited.result->value(), "real");
}
