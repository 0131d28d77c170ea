/*
 * Checks that the application refuses to start when its data folder is locked or cannot be
 * created, and that it still ends cleanly. The test runs its own executable again as a child with
 * KV_REFUSAL_CHILD set, so only the child builds ShellApp and calls start(). The child polls every
 * 10 ms for a visible modal message box and prints its object name, text and informative text as
 * NAME:, DIALOG: and INFO: lines, then STARTED: once start() returns. The parent reads that output
 * until INFO: appears, then sends SIGTERM and expects a normal exit with code 0 and STARTED:0.
 */
#include "core/store/InstanceLock.h"
#include "gui/shell/ShellApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace kv;

// Runs only as the child of StartupRefusal: the application starting over the data folder the parent
// prepared; it reports the dialog it shows and whether start() went on.
TEST(StartupRefusalChild, StartsTheApplication)
{
    // Only the parent sets this variable, so an ordinary run of the suite skips this case.
    if (qEnvironmentVariableIsEmpty("KV_REFUSAL_CHILD"))
        GTEST_SKIP() << "runs as a child process of StartupRefusal";
    ShellApp app{QElapsedTimer()};
    bool reported = false;
    // The timer can fire only while start() processes events, as a modal dialog's own loop does;
    // it is started first so the dialog is seen while it is still open.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || reported || !box->isVisible())
            return;
        // The box stays visible across many 10 ms ticks, and this flag keeps the report to one set
        // of lines.
        reported = true;
        std::printf("NAME:%s\nDIALOG:%s\nINFO:%s\n", qPrintable(box->objectName()), qPrintable(box->text()),
                    qPrintable(box->informativeText()));
        // stdout into a pipe is block-buffered; without the flush the parent could wait on INFO:
        // until its 20 s read timeout.
        std::fflush(stdout);
    });
    poll.start();
    // Returns only after the dialog has closed, which here happens on SIGTERM.
    const bool started = app.start();
    std::printf("STARTED:%d\n", started ? 1 : 0);
    std::fflush(stdout);
}

namespace {

// Returns the bytes between the first occurrence of marker and the next newline, or an empty
// string if the marker is absent. Example: for "NAME:x\nDIALOG:y\n" and "DIALOG:", at is 7 and end
// is 15, so 15-7-7 = 1 byte is taken, "y".
QString lineAfter(const QByteArray& out, const QByteArray& marker)
{
    const qsizetype at = out.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype end = out.indexOf('\n', at);
    return QString::fromUtf8(out.mid(at + marker.size(), end - at - marker.size()));
}

} // namespace

// A second copy over the same folder, and a folder where the lock cannot be made, are told apart; the
// dialog shown before the event loop runs still ends on SIGTERM, and the program ends normally.
TEST(StartupRefusal, TellsWhyAndEndsOnSigterm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A regular file, so a data path below it cannot become a directory; the second case points
    // there.
    QFile aFile(home.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(aFile.open(QIODevice::WriteOnly));
    aFile.close();
    const QString heldData = home.filePath(QStringLiteral("held"));
    // Held by this process for the whole test, so the child pointed at heldData finds the folder
    // already locked.
    InstanceLock running(heldData + QStringLiteral("/Kestrelvault"));
    ASSERT_TRUE(running.acquired());

    struct Case
    {
        const char* name;
        QString xdgDataHome;
        QString text;
        QString info;
    };
    const QString underAFile = home.filePath(QStringLiteral("a-file/share"));
    // The first case expects no informative text; the second expects the failing path, in native
    // separators, after a text that names the system error.
    const Case cases[] = {
        {"another copy runs", heldData, QStringLiteral("Quorb is already running with this data folder."), QString()},
        {"the lock cannot be made", underAFile,
         QStringLiteral("Quorb cannot write to the data folder: Not a directory"),
         QDir::toNativeSeparators(underAFile + QStringLiteral("/Kestrelvault"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_REFUSAL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), c.xdgDataHome);
        // The configuration goes into the temporary folder in both cases, so the child writes none
        // outside it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        child.setProcessEnvironment(env);
        // Merged so that the report lines and any other output from the child arrive as one
        // stream, which failures print.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same test binary, filtered down to the child test.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StartupRefusalChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        // Output can arrive in several chunks, so reading goes on until INFO:, the last report
        // line, appears or 20 s pass with no new output.
        while (!out.contains("INFO:") && child.waitForReadyRead(20000))
            out += child.readAll();
        ASSERT_TRUE(out.contains("INFO:")) << out.toStdString();
        EXPECT_EQ(lineAfter(out, "NAME:"), QStringLiteral("instanceRefusal"));
        EXPECT_EQ(lineAfter(out, "DIALOG:"), c.text);
        EXPECT_EQ(lineAfter(out, "INFO:"), c.info);

        ::kill(pid_t(child.processId()), SIGTERM);
        // The assertions below require that the child ends normally with code 0 after SIGTERM, not
        // that the signal kills it.
        const bool ended = child.waitForFinished(10000);
        // Stops a child that ignored the signal, so it does not outlive the test before the
        // assertion fails.
        if (!ended)
            child.kill();
        ASSERT_TRUE(ended) << "the dialog stayed open after SIGTERM";
        // Collects what the child printed after the dialog closed, including the STARTED: line.
        out += child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_EQ(lineAfter(out, "STARTED:"), QStringLiteral("0"));
    }
}
