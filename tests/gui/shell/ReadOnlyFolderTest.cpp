// A data folder that exists but takes no change (a read-only medium) is opened read-only: the user
// sees the data and is told that changes cannot be saved; a change made anyway is not lost when
// the program ends, but kept in a file of its own where one can be written.
#include "EventLoop.h"

#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/KeptChanges.h"
#include "core/store/KeptChangesFile.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/ShellApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;

namespace {

constexpr uid_t kNobodyUser = 65534;

// Says every alert on standard output and answers it on the next turn of the event loop.
class PrintedAlerts : public AlertPresenter
{
public:
    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        std::printf("ALERT:%s:%s\n", qPrintable(alert.name), qPrintable(alert.message));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, std::move(dismissed));
    }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override {}
};

QString readOnlyLineAfter(const QByteArray& out, const QByteArray& marker)
{
    const qsizetype at = out.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype end = out.indexOf('\n', at);
    return QString::fromUtf8(out.mid(at + marker.size(), end - at - marker.size()));
}

void makeOpenFolder(const QString& path, int mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// Runs only as the child of ReadOnlyFolder, as the user "nobody" for whom the folder is read-only.
TEST(ReadOnlyFolderChild, StartsTheApplication)
{
    if (qEnvironmentVariableIsEmpty("KV_READONLY_CHILD"))
        GTEST_SKIP() << "runs as a child process of ReadOnlyFolder";
    PrintedAlerts alerts;
    AlertPresenter::setForTesting(&alerts);
    ShellApp app{QElapsedTimer()};
    const bool started = app.start();
    std::printf("STARTED:%d\n", started ? 1 : 0);
    std::fflush(stdout);
    if (!started)
        return;
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.startUp().hasReached(StartStep::DocumentLoaded) && app.store().lastError(); }));
    std::printf("PAYEES:%lld\n", static_cast<long long>(app.store().data().transactions.size()));
    Transaction tx;
    tx.payee = QStringLiteral("Entered while read-only");
    tx.date = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
    tx.amount = 5;
    app.store().add(tx);
    std::printf("READY\n");
    std::fflush(stdout);
    QApplication::exec();
    AlertPresenter::setForTesting(nullptr);
}

TEST(ReadOnlyFolder, OpensReadOnlyAndKeepsAChangeWhereOneCanBeWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the child as another user";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    makeOpenFolder(tmp.path(), 0755);
    const QString home = tmp.filePath(QStringLiteral("home"));
    makeOpenFolder(home, 0777);
    makeOpenFolder(tmp.filePath(QStringLiteral("config")), 0777);
    const QString dataHome = tmp.filePath(QStringLiteral("data"));
    const QString dataDir = dataHome + QStringLiteral("/Kestrelvault");
    makeOpenFolder(dataHome, 0755);
    makeOpenFolder(dataDir, 0755);
    AppData doc;
    Transaction tx;
    tx.payee = QStringLiteral("On the medium");
    tx.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    tx.amount = 12;
    doc.transactions = {tx};
    const QByteArray bytes = DataFile::encode(doc).value();
    {
        QFile file(dataDir + QStringLiteral("/data.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ::chmod(QFile::encodeName(dataDir + QStringLiteral("/data.json")).constData(), 0444);
    ::chmod(QFile::encodeName(dataDir).constData(), 0555);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_READONLY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] {
        if (::setgid(kNobodyUser) != 0 || ::setuid(kNobodyUser) != 0)
            ::_exit(100);
    });
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReadOnlyFolderChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("READY") && !out.contains("STARTED:0") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("READY")) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(readOnlyLineAfter(out, "STARTED:"), QStringLiteral("1"));
    EXPECT_EQ(readOnlyLineAfter(out, "PAYEES:"), QStringLiteral("1")); // the data is there to look at
    EXPECT_TRUE(readOnlyLineAfter(out, "ALERT:errorAlert:").contains(QStringLiteral("changes cannot be saved")))
        << out.toStdString();

    ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(30000);
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended);
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();

    // The folder is as it was; the change went where it could.
    ::chmod(QFile::encodeName(dataDir).constData(), 0755);
    QFile data(dataDir + QStringLiteral("/data.json"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), bytes);
    const QStringList kept = QDir(home).entryList({QStringLiteral("data.json.unsaved-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << said.toStdString();
    const QString keptPath = QDir(home).filePath(kept.first());
    EXPECT_TRUE(said.contains(keptPath)) << said.toStdString();
    // Only what changed is kept: the transaction entered. Brought into the medium's document, it
    // makes the document as it was when the program ended.
    const auto keptChanges = KeptChangesFile::read(keptPath);
    ASSERT_TRUE(keptChanges.ok()) << keptChanges.error().description().toStdString();
    ASSERT_EQ(keptChanges.value().now.transactions.size(), 1);
    EXPECT_EQ(keptChanges.value().now.transactions.first().payee, QStringLiteral("Entered while read-only"));
    const auto brought = keptChanges.value().bringInto(DataFile::decode(bytes).value().data);
    ASSERT_TRUE(brought.ok());
    EXPECT_EQ(brought.value().transactions.size(), 2);
}
