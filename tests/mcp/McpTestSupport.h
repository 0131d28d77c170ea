#pragma once

#include "McpTools.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace kv::mcp::test {

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(KV_FIXTURES_DIR "/mcp/") + name;
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Permission bits as the file system holds them (e.g. 0600).
inline unsigned modeOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return unsigned(info.st_mode) & 0777u;
}

inline QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

inline QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The text of a tool's answer; a failed tool fails the test.
inline QString answer(const Result<QString>& result)
{
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.ok() ? result.value() : QStringLiteral("<failed: ") + result.error() + u'>';
}

// 20 March 2025, noon UTC: the fixture's "now".
inline QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
}

inline TimeContext pinnedTime(const QDateTime& now = pinnedNow(), const QTimeZone& zone = QTimeZone::utc())
{
    return TimeContext::fixed(now, zone);
}

struct ProgramRun
{
    int exitCode = -1; // -1 when it did not end normally (a signal, or it never started)
    QByteArray out;
    QByteArray err;
};

// Runs the built quorb-mcp as a client starts it, feeds it `input` and closes its input.
// `inChild` runs in the child process before the program starts (to set a resource limit).
inline ProgramRun runProgram(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env,
                             const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (inChild) {
        process.setChildProcessModifier(inChild);
    }
    process.start(QStringLiteral(QUORB_MCP_BIN), args);
    ProgramRun run;
    if (!process.waitForStarted(10'000)) {
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30'000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A private copy of a fixture (or an empty folder) that the tools read and write.
class DataFileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("data.json"));
        // The shared lock lives in the local data folder: keep it inside this test's folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg-data"))));
    }

    void useFixture(const QString& name) { writeBytes(m_path, readBytes(fixturePath(name))); }

    McpTools tools(const TimeContext& time = pinnedTime(), ToolLimits limits = ToolLimits()) const
    {
        const QString path = m_path;
        return McpTools([path] { return QString(path); }, time, limits);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace kv::mcp::test
