#pragma once

#include "McpResult.h"

#include <QJsonObject>
#include <QLockFile>
#include <QString>

#include <chrono>
#include <memory>

namespace kv::mcp {

// Where the application keeps its data file, decided anew on every call:
// QUORB_DATA_FILE, else the application's sync folder setting, else the local data folder.
QString dataFilePath();
// The file holding the application's user defaults (quorb.syncDir).
QString userDefaultsPath();
// The application's local data folder; the shared lock lives here even when the data file is elsewhere.
QString localDataFolder();

enum class LoadState
{
    Missing,    // no file: reads see empty data, a write creates it
    Loaded,     // a JSON object
    Unreadable, // present but unreadable, not JSON or not an object: reads see empty data, writes refuse
};

struct LoadedData
{
    QJsonObject data;
    LoadState state = LoadState::Missing;
};

LoadedData loadDataFile(const QString& path);

// Blocks until `fd` is ready for `events` (POLLIN, POLLOUT) or reports a hang-up or error;
// false when it cannot be waited on at all.
bool waitUntilReady(int fd, short events);

// Writes every byte to `fd`, retrying after signals and short writes, and waiting when a
// non-blocking descriptor is full.
Status writeAll(int fd, const QByteArray& bytes);

// Pretty-printed with sorted keys, written to a 0600 temporary file beside the target and
// renamed over it, so a reader sees the old file or the new one. The folder is created
// (0700) when missing. A file the user made read-only is not replaced.
Status saveDataFile(const QString& path, const QJsonObject& data);

// The lock both programs take around every check-and-write of the data file: data.json.lock in the
// local data folder, also when the data file is in a sync folder, so a lock never travels to another
// machine through the sync service.
class DataFileLock
{
public:
    explicit DataFileLock(const QString& dataFile);
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    Status acquire(std::chrono::milliseconds timeout);

    static QString lockPath() { return localDataFolder() + QStringLiteral("/data.json.lock"); }

private:
    QString m_dataFile;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kv::mcp
