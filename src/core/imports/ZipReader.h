#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct zip;

namespace kv {

// Read-only view of a zip archive held in memory or opened from a path. Entries are inflated into
// memory with a per-entry and a running total cap, so a crafted archive fails fast.
class ZipReader
{
public:
    enum class Status
    {
        Ok,
        Missing,
        Failed
    };
    struct Entry
    {
        Status status = Status::Failed;
        QByteArray data;
    };

    ZipReader(qint64 maxEntryBytes, qint64 maxTotalBytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool openFile(const QString& path);
    bool openData(const QByteArray& data);

    // Missing when no entry has that name; Failed when it cannot be inflated or exceeds a cap.
    Entry read(const char* name);
    // Bytes the last read set aside before inflating: bounded by the archive, not by what it claims.
    qint64 lastReservation() const { return m_lastReservation; }

private:
    QByteArray m_data;
    zip* m_archive = nullptr;
    qint64 m_maxEntryBytes;
    qint64 m_maxTotalBytes;
    qint64 m_totalRead = 0;
    qint64 m_archiveBytes = 0;
    qint64 m_lastReservation = 0;
};

} // namespace kv
