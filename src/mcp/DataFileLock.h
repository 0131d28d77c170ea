#pragma once

#include "DataFile.h"
#include "McpResult.h"

#include <QLockFile>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace kv::mcp {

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

    // Waits in short, slightly jittered steps until the lock is free or `timeout` has passed, so
    // writers queued behind each other each get their turn while every write is quick.
    Status acquire(std::chrono::milliseconds timeout);

    static QString lockPath() { return localDataFolder() + QStringLiteral("/data.json.lock"); }

    // How a writer sleeps between two looks at a taken lock. Tests put in one that counts the looks
    // and lets the lock go at a chosen one, so that when it is taken is told by events, not by the
    // clock; an empty one puts the sleep back. Set it only while no lock is being waited for.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    static void setPauseForTesting(Pause pause);

private:
    QString m_dataFile;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kv::mcp
