#pragma once

// One QuorbMCP dispatcher for the transport targets, over a copy of a data file the application reads
// cleanly, in a private folder. Write tools are enabled: the copy is put back after every input that
// changed it, so each input starts from the same document.

#include "FuzzSupport.h"

#include "McpServer.h"
#include "McpTools.h"
#include "core/model/DataFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace kv::fuzz {

class McpHarness
{
public:
    McpHarness()
        : m_folder(scratchFolder() + QStringLiteral("/kv-fuzz-mcp-XXXXXX"))
    {
        if (!m_folder.isValid())
            fail("no temporary folder for the data file", __FILE__, __LINE__);
        // The shared lock file lives in the local data folder; keep it in the private folder too.
        qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
        QFile fixture(QStringLiteral(KV_FUZZ_MCP_DATA));
        if (!fixture.open(QIODevice::ReadOnly))
            fail("cannot read " KV_FUZZ_MCP_DATA, __FILE__, __LINE__);
        m_original = fixture.readAll();
        m_path = m_folder.filePath(QStringLiteral("data.json"));
        restore();
        const auto baseline = DataFile::decode(m_original);
        if (!baseline.ok())
            fail("the application cannot read " KV_FUZZ_MCP_DATA, __FILE__, __LINE__);
        m_baselineFaults = baseline.value().faults.faults();

        mcp::ToolLimits limits;
        limits.lockTimeout = std::chrono::milliseconds(2000);
        // The process's zone, as the program uses it (the targets pick one ahead of UTC); only "now"
        // is pinned.
        const mcp::TimeContext time = mcp::TimeContext::fixed(
            QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc()), QTimeZone::systemTimeZone());
        const QString path = m_path;
        m_tools = std::make_unique<mcp::McpTools>([path] { return QString(path); }, time, limits);
        m_server = std::make_unique<mcp::McpServer>(*m_tools, /*readOnly=*/false);
    }

    mcp::McpServer& server() { return *m_server; }
    const mcp::McpTools& tools() const { return *m_tools; }
    QString dataFilePath() const { return m_path; }

    // What QuorbMCP wrote during this input reads back in the application without a new fault:
    // neither program may write a value the other cannot read.
    void checkWritten()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            fail("the data file is gone", __FILE__, __LINE__);
        const QByteArray bytes = file.readAll();
        m_changed = bytes != m_original;
        if (!m_changed)
            return;
        const auto decoded = DataFile::decode(bytes);
        KV_FUZZ_CHECK(decoded.ok());
        for (const DecodeFaults::Fault& fault : decoded.value().faults.faults())
            KV_FUZZ_CHECK(m_baselineFaults.contains(fault));
    }

    // Replaces the data file with these bytes.
    void setDocument(const QByteArray& bytes)
    {
        write(bytes);
        m_changed = true;
    }

    // Puts the original document back when the last input changed it.
    void prepare()
    {
        if (m_changed)
            restore();
    }

private:
    // Every write tool syncs the file to disk; in memory that costs next to nothing.
    static QString scratchFolder()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    }

    void restore()
    {
        write(m_original);
        m_changed = false;
    }

    void write(const QByteArray& bytes)
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fail("cannot write the data file copy", __FILE__, __LINE__);
    }

    QTemporaryDir m_folder;
    QByteArray m_original;
    QList<DecodeFaults::Fault> m_baselineFaults;
    QString m_path;
    bool m_changed = false;
    std::unique_ptr<mcp::McpTools> m_tools;
    std::unique_ptr<mcp::McpServer> m_server;
};

} // namespace kv::fuzz
