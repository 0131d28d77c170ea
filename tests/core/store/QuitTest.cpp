#include "StoreTestSupport.h"

#include "core/store/QuitSave.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace kv;
using namespace kv::test;

// Runs only as the child of StoreQuit: a store with a change made just before the process quits.
TEST(StoreChild, ChangeMadeJustBeforeQuit)
{
    const QByteArray mode = qgetenv("KV_STORE_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs as a child process of StoreQuit";
    const QString dir = QString::fromLocal8Bit(qgetenv("KV_STORE_CHILD_DIR"));
    AppStore::Options o;
    o.locations = StoreLocations{dir, dir + QStringLiteral("/defaults.conf")};
    o.secrets = std::make_shared<MemorySecretStore>();
    o.saveDelayMs = 400;
    AppStore store(o);
    store.saves().quit().installHandlers();
    if (qEnvironmentVariableIsSet("KV_STORE_CHILD_REFUSED")) {
        // The data file was not read, so no save can write the change: it waits only in memory.
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("pending at quit"); });
        ASSERT_TRUE(waitUntil(
            [&] { return store.lastError().value_or(QString()).startsWith(QStringLiteral("Save failed: ")); }));
        ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving(); }));
    } else {
        store.saves().saveNow(); // the start-up save, without its delay
        ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("pending at quit"); });
    }
    if (mode == "quit")
        QTimer::singleShot(50, qApp, &QCoreApplication::quit);
    std::printf("READY\n");
    std::fflush(stdout);
    QCoreApplication::exec();
}

TEST(StoreQuit, PendingChangeIsWrittenAtQuitAndOnSignals)
{
    const char* modes[] = {"quit", "sigterm", "sigint", "sighup"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_STORE_CHILD"), QString::fromLatin1(mode));
        env.insert(QStringLiteral("KV_STORE_CHILD_DIR"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StoreChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (!out.contains("READY") && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        // The child watches for the signals before it says READY; one that comes before its event
        // loop runs waits for it.
        ASSERT_TRUE(out.contains("READY")) << out.toStdString();
        const int sig = QByteArray(mode) == "sigterm"  ? SIGTERM
                        : QByteArray(mode) == "sigint" ? SIGINT
                        : QByteArray(mode) == "sighup" ? SIGHUP
                                                       : 0;
        if (sig)
            ::kill(pid_t(child.processId()), sig);
        ASSERT_TRUE(child.waitForFinished(15000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(decodeFile(dir.filePath(QStringLiteral("data.json"))).settings.userName,
                  QStringLiteral("pending at quit"));
    }
}

// A change no save could write (the data file was refused at start: past the size bound) is not
// dropped when the program ends, by Quit or by a signal where nothing can be asked: it is written
// beside the data file under a name that says so, and standard error says where.
TEST(StoreQuit, ChangeNoSaveCouldWriteIsKeptBesideTheDataFile)
{
    const char* modes[] = {"quit", "sigterm", "sigint", "sighup"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QString dataFile = dir.filePath(QStringLiteral("data.json"));
        {
            QFile big(dataFile);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(DataFile::kMaxFileBytes + 1)); // sparse
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_STORE_CHILD"), QString::fromLatin1(mode));
        env.insert(QStringLiteral("KV_STORE_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("KV_STORE_CHILD_REFUSED"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StoreChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (!out.contains("READY") && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("READY")) << out.toStdString() << child.readAllStandardError().toStdString();
        const int sig = QByteArray(mode) == "sigterm"  ? SIGTERM
                        : QByteArray(mode) == "sigint" ? SIGINT
                        : QByteArray(mode) == "sighup" ? SIGHUP
                                                       : 0;
        if (sig)
            ::kill(pid_t(child.processId()), sig);
        ASSERT_TRUE(child.waitForFinished(15000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();

        EXPECT_EQ(QFileInfo(dataFile).size(), DataFile::kMaxFileBytes + 1);
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("data.json.unsaved-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << said.toStdString();
        const QString keptPath = QDir(dir.path()).filePath(kept.first());
        EXPECT_EQ(decodeFile(keptPath).settings.userName, QStringLiteral("pending at quit"));
        EXPECT_EQ(modeOf(keptPath), 0600);
        EXPECT_TRUE(said.contains(keptPath)) << said.toStdString();
    }
}
