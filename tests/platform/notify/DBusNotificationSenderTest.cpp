/*
 * Tests the D-Bus notification sender against a fake freedesktop Notifications server reached over
 * a private peer connection, not a session bus. PeerSetup starts a QDBusServer, exports the fake's
 * slots on each connection it accepts, and opens a named client connection that the sender is
 * given by name. The fake records every Notify call and counts GetCapabilities queries. From that
 * record the tests check the arguments of each posted notification, that the body is escaped only
 * when the server lists body-markup, that capabilities are asked once, that the send delay holds,
 * and what the probe answers with and without a connection.
 */
#include "platform/notify/DBusNotificationSender.h"
#include "EventLoop.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusServer>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

using kv::test::waitUntil;

namespace {

// The fields follow the order of Notify's arguments, so the brace list in Notify fills them by
// position.
struct Received
{
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// A notification server on a private peer connection: no session bus needed.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationServer(QStringList capabilities)
        : m_capabilities(std::move(capabilities))
    {
    }
    // Notify appends in arrival order. Calls come in through the event loop, so the tests poll its
    // size rather than reading it right after send.
    QList<Received> received;
    int capabilityQueries = 0;

public slots:
    QStringList GetCapabilities()
    {
        // Counted so a test can show that two sends ask for the capabilities only once.
        ++capabilityQueries;
        return m_capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        received.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        // The id handed back is the record's 1-based position, so the second call gets 2.
        return uint(received.size());
    }

private:
    QStringList m_capabilities;
};
struct PeerSetup
{
    std::unique_ptr<QDBusServer> server;
    std::unique_ptr<FakeNotificationServer> fake;
    QString clientName;

    // The server listens on a unix socket under /tmp. Each test passes its own connection name, so
    // connections from different tests stay apart.
    explicit PeerSetup(const QStringList& capabilities, const QString& name)
        : server(std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=/tmp")))
        , fake(std::make_unique<FakeNotificationServer>(capabilities))
        , clientName(name)
    {
        // The fake is the context object of this connection. Every accepted peer connection gets
        // the fake registered at the standard path, and ExportAllSlots makes its public slots
        // callable D-Bus methods.
        QObject::connect(server.get(), &QDBusServer::newConnection, fake.get(), [this](const QDBusConnection& c) {
            // A copy of the handle refers to the same connection as the const reference it is made
            // from.
            QDBusConnection peer(c);
            peer.registerObject(QStringLiteral("/org/freedesktop/Notifications"), fake.get(),
                                QDBusConnection::ExportAllSlots);
        });
    }
    ~PeerSetup() { QDBusConnection::disconnectFromPeer(clientName); }

    // The sender looks up this named connection by clientName, so it has to be open before
    // anything is sent.
    QDBusConnection client() { return QDBusConnection::connectToPeer(server->address(), clientName); }
};

struct MarkupCase
{
    const char* name;
    QStringList capabilities;
    // The body the fake should receive for the given capability list.
    QString expectedBody;
};

void PrintTo(const MarkupCase& c, std::ostream* os)
{
    *os << c.name;
}

class DBusSenderMarkup : public ::testing::TestWithParam<MarkupCase>
{
};

TEST_P(DBusSenderMarkup, PostsOneCallWithTheUsersTextIntact)
{
    const MarkupCase& c = GetParam();
    PeerSetup peer(c.capabilities, QStringLiteral("notify-") + QString::fromLatin1(c.name));
    ASSERT_TRUE(peer.server->isConnected());
    QDBusConnection client = peer.client();
    ASSERT_TRUE(client.isConnected()) << client.lastError().message().toStdString();

    // The second argument is the delay in milliseconds before posting. Zero here, and 400 in the
    // delay test.
    DBusNotificationSender sender(peer.clientName, 0);
    sender.send({QStringLiteral("Upcoming: <Rent>"), QStringLiteral("AT&T <b>bill</b> due"), QStringLiteral("X")});
    sender.send({QStringLiteral("Heads up"), QStringLiteral("plain"), QStringLiteral("Y")});
    // Both calls have to arrive before the first one is inspected. The second call is also what
    // shows the capability count stays at one.
    ASSERT_TRUE(waitUntil([&] { return peer.fake->received.size() == 2; }));

    const Received& r = peer.fake->received.first();
    EXPECT_EQ(r.appName, QStringLiteral("Quorb"));
    EXPECT_EQ(r.replacesId, 0u);
    EXPECT_EQ(r.summary, QStringLiteral("Upcoming: <Rent>")); // the summary is never markup
    // When "body-markup" is listed, &, < and > become entities, so "AT&T" arrives as "AT&amp;T".
    // Without it the text is passed unchanged.
    EXPECT_EQ(r.body, c.expectedBody);
    EXPECT_TRUE(r.actions.isEmpty());
    // In the freedesktop notification spec, -1 lets the server pick the expiry.
    EXPECT_EQ(r.timeout, -1);
    // Each asks for the desktop's usual notification sound, as a named sound of the sound theme.
    for (const Received& each : peer.fake->received)
        EXPECT_EQ(each.hints, (QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}));
    EXPECT_EQ(peer.fake->received.at(1).summary, QStringLiteral("Heads up"));
    EXPECT_EQ(peer.fake->capabilityQueries, 1) << "the server's capabilities are asked once";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DBusSenderMarkup,
    ::testing::Values(MarkupCase{"markup", {"body", "body-markup"}, "AT&amp;T &lt;b&gt;bill&lt;/b&gt; due"},
                      MarkupCase{"plain", {"body"}, "AT&T <b>bill</b> due"}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST(DBusSender, WaitsItsDelayBeforePosting)
{
    PeerSetup peer({QStringLiteral("body")}, QStringLiteral("notify-delay"));
    ASSERT_TRUE(peer.client().isConnected());
    // For the first 200 ms after send, half the 400 ms delay, the fake must still hold nothing.
    // After that the test waits for the post to arrive.
    DBusNotificationSender sender(peer.clientName, 400);
    EXPECT_TRUE(kv::test::seenBefore(
        200,
        [&] {
            sender.send({QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("id")});
        },
        [&] { return peer.fake->received.isEmpty(); }))
        << "posted before its delay";
    ASSERT_TRUE(waitUntil([&] { return !peer.fake->received.isEmpty(); }));
    EXPECT_EQ(peer.fake->received.first().body, QStringLiteral("B"));
}

TEST(DBusSender, WithoutABusNothingHappensAndNothingFails)
{
    // No connection was ever opened under this name, so there is no bus behind the sender.
    DBusNotificationSender sender(QStringLiteral("never-connected"), 0);
    sender.send({QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("id")});

    bool answered = false;
    bool granted = true;
    QObject context;
    // The probe still answers through the callback, with false, instead of never calling back.
    DBusNotificationSender::probeServer(QDBusConnection(QStringLiteral("never-connected")), &context, [&](bool g) {
        answered = true;
        granted = g;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(granted);
}

TEST(DBusSender, ProbeFindsAServer)
{
    PeerSetup peer({QStringLiteral("body")}, QStringLiteral("notify-probe"));
    std::optional<bool> granted;
    QObject context;
    // The probe gets a live client connection to the fake and must answer true.
    DBusNotificationSender::probeServer(peer.client(), &context, [&](bool g) { granted = g; });
    ASSERT_TRUE(waitUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
}

} // namespace

#include "DBusNotificationSenderTest.moc"
