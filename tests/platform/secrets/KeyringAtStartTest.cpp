#include "core/store/AppStore.h"
#include "platform/secrets/KeyringSecretStore.h"

#include "ChildRun.h"
#include "EventLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

using namespace kv;
using namespace kv::test;

namespace {

constexpr char kStandInKey[] = "sk-from-the-wallet";

// KWallet as QtKeychain asks it: which wallet, open it, what kind of entry a key is, its password.
// It holds one entry, apiKey, and notes every call. It answers on a thread of its own: the test's
// thread waits while the store is made, as the GUI thread does.
class StandInWallet : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString method = message.member();
        const QString key = message.arguments().value(2).toString();
        {
            const std::lock_guard lock(m_mutex);
            m_calls.append(method == QLatin1String("entryType") || method == QLatin1String("readPassword")
                               ? method + QLatin1Char(' ') + key
                               : method);
        }
        const bool held = key == QLatin1String("apiKey");
        QDBusMessage reply;
        if (method == QLatin1String("networkWallet"))
            reply = message.createReply(QStringLiteral("kdewallet"));
        else if (method == QLatin1String("open"))
            reply = message.createReply(7); // a wallet handle
        else if (method == QLatin1String("entryType"))
            reply = message.createReply(held ? 1 : 0); // a password, or no entry
        else if (method == QLatin1String("readPassword"))
            reply = message.createReply(held ? QString::fromLatin1(kStandInKey) : QString());
        else
            reply = message.createErrorReply(QDBusError::UnknownMethod, method);
        connection.send(reply);
        return true;
    }

    int count(const QString& call) const
    {
        const std::lock_guard lock(m_mutex);
        return int(m_calls.count(call));
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// A session bus of the test's own, where nothing but what the test puts there answers.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(const QString& dir)
    {
        const QString config = dir + QStringLiteral("/session.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        file.close();
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted())
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString address;

private:
    QProcess m_daemon;
};

} // namespace

// Runs only as the child of KeyringAtStart, on the bus it made: a stand-in KWallet there, the
// application's secret store made as the application makes it, then the store and its document
// load, which reads the keys on a thread of their own.
TEST(KeyringAtStartChild, MakesTheStoreAndLoads)
{
    const QString dir = qEnvironmentVariable("KV_KEYRING_START_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs as a child process of KeyringAtStart";
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("standIn"));
    ASSERT_TRUE(bus.isConnected());
    QThread walletThread;
    walletThread.start();
    const auto stopWallet = qScopeGuard([&walletThread] {
        walletThread.quit();
        walletThread.wait();
    });
    StandInWallet wallet;
    wallet.moveToThread(&walletThread);
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/modules/kwalletd5"), &wallet));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.kwalletd5")));

    AppStore::Options options;
    options.locations.dataDirectory = dir;
    options.locations.userDefaultsFile = dir + QStringLiteral("/defaults.ini");
    options.singleInstance = false;
    options.saveDelayMs = 60000;
    options.loadInBackground = true;
    options.secrets = KeyringWithFallbackSecretStore::forDataDirectory(dir);
    // Where the window would be built next.
    const int askedBeforeTheWindow = wallet.count(QStringLiteral("networkWallet"));
    AppStore store(options);
    ASSERT_TRUE(waitUntil([&store] { return !store.isLoading(); }, 30000));
    std::printf("KEYRING asked:%d types:%d reads:%d key:%s\n", askedBeforeTheWindow,
                wallet.count(QStringLiteral("entryType apiKey")), wallet.count(QStringLiteral("readPassword apiKey")),
                qPrintable(store.data().settings.apiKey));
    std::fflush(stdout);
    bus.unregisterService(QStringLiteral("org.kde.kwalletd5"));
    bus.unregisterObject(QStringLiteral("/modules/kwalletd5"));
}

// QtKeychain picks its backend on its first job with a blocking D-Bus call, here KWallet's
// networkWallet on the keyring's own thread. Qt cannot run it at the same time as the GUI thread's
// blocking calls (the tray, the accessibility bridge, the menu bar), so it must be over when the
// application's secret store has been made, before the window is. The keys' read that this starts
// is the one the document load then uses: the wallet is asked for each key once, not twice (a
// locked one would ask its user twice).
TEST(KeyringAtStart, TheKeyringHasChosenItsBackendWhenTheStoreIsMadeAndReadsEachKeyOnce)
{
    // With libsecret on the machine QtKeychain takes it, which makes no call through Qt's bus
    // connection: there is then no order to keep, and no KWallet asked.
    if (QLibrary(QStringLiteral("secret-1"), 0).load())
        GTEST_SKIP() << "libsecret is installed: the keyring makes no Qt D-Bus call";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrivateSessionBus bus(dir.path());
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    // No desktop named: QtKeychain tries the keyrings a desktop without one has, KWallet among them.
    const QString none;
    const ChildRun child = runAsChild(QStringLiteral("KeyringAtStartChild.*"),
                                      {{QStringLiteral("KV_KEYRING_START_DIR"), dir.path()},
                                       {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address},
                                       {QStringLiteral("XDG_CURRENT_DESKTOP"), none},
                                       {QStringLiteral("DESKTOP_SESSION"), none},
                                       {QStringLiteral("GNOME_DESKTOP_SESSION_ID"), none},
                                       {QStringLiteral("KDE_FULL_SESSION"), none}},
                                      60000);
    const std::string out = child.out.toStdString();
    ASSERT_TRUE(child.ended) << out;
    EXPECT_EQ(child.status, QProcess::NormalExit) << out;
    EXPECT_EQ(child.code, 0) << out;

    const qsizetype at = child.out.indexOf("KEYRING ");
    ASSERT_GE(at, 0) << out;
    int asked = 0, types = 0, reads = 0;
    char key[64] = {};
    ASSERT_EQ(std::sscanf(child.out.constData() + at, "KEYRING asked:%d types:%d reads:%d key:%63s", &asked, &types,
                          &reads, key),
              4)
        << out;
    EXPECT_GE(asked, 1) << "the keyring had not been asked when the store was made";
    EXPECT_EQ(types, 1) << "the wallet was asked about apiKey " << types << " times";
    EXPECT_EQ(reads, 1) << "apiKey was read " << reads << " times";
    EXPECT_STREQ(key, kStandInKey);
}
