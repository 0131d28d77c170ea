#pragma once

#include "core/model/Result.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QLockFile;

namespace kv {

// data.json.lock, which the application and QuorbMCP take around every check-and-write of a data
// file. Held from a successful acquire() until unlock() or destruction. Blocks while it waits: use it
// on the save worker, never on the GUI thread.
class DataFileLock
{
public:
    // A write takes well under a second; a lock this old belongs to a writer that died.
    static constexpr std::chrono::milliseconds kStaleAfter{10000};

    explicit DataFileLock(const QString& lockFile);
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    // Waits up to `budget` for the lock. It asks again every few milliseconds (QLockFile's own wait
    // doubles its sleep up to seconds, so a waiter behind a queue of short writers kept missing its
    // turn and gave up while the lock was free most of the time); the small random spread keeps
    // waiters from asking in step.
    Status acquire(std::chrono::milliseconds budget);
    void unlock();
    bool isLocked() const;

    // Whether `error` is acquire()'s failure for a lock another writer held past the wait: the
    // write may well succeed once it lets go, where a folder that cannot be written stays so.
    static bool isBusy(const Error& error);

    // How a waiter sleeps between two looks at a taken lock. Tests put in one that counts the looks
    // and lets the lock go at a chosen one, so that when it is taken is told by events, not by the
    // clock; an empty one puts the sleep back. Set it only while no lock is being waited for.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    static void setPauseForTesting(Pause pause);

private:
    QString m_lockFile;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kv
