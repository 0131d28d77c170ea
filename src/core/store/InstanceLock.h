#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace kv {

// One running application per local data folder: "instance.lock" held for the life of the process.
class InstanceLock
{
public:
    enum class State
    {
        Acquired,
        HeldByRunningInstance, // another running copy of the application holds it
        FolderNotWritable,     // the lock file cannot be made there (no right, full disk, not a folder)
    };

    explicit InstanceLock(const QString& dataDirectory);
    ~InstanceLock();

    State state() const { return m_state; }
    bool acquired() const { return m_state == State::Acquired; }
    // Process id of the instance holding the lock when it was not acquired (0 if unknown).
    qint64 holderPid() const { return m_holderPid; }
    // Why the folder cannot be written, as the system says it ("Permission denied"); empty otherwise.
    QString reason() const { return m_reason; }
    QString dataDirectory() const { return m_dataDirectory; }
    // The text that tells the user why this copy does not start; empty when the lock was acquired.
    QString refusal() const;
    // The line the window keeps on screen while this copy runs without the lock (read-only): what
    // it may not do and why; empty when the lock was acquired.
    QString readOnlyNote() const;

private:
    void classifyFailure();

    QString m_dataDirectory;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Acquired;
    qint64 m_holderPid = 0;
    QString m_reason;
};

} // namespace kv
