#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace kv {

// One running application per local data folder: "instance.lock" held for the life of the process.
class InstanceLock
{
public:
    explicit InstanceLock(const QString& dataDirectory);
    ~InstanceLock();

    bool acquired() const { return m_acquired; }
    // Process id of the instance holding the lock when it was not acquired (0 if unknown).
    qint64 holderPid() const { return m_holderPid; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
    qint64 m_holderPid = 0;
};

} // namespace kv
