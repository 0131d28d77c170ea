#include "store/InstanceLock.h"

#include "store/FileOps.h"

#include <QDir>
#include <QLockFile>

namespace kv {

InstanceLock::InstanceLock(const QString& dataDirectory)
{
    fileops::ensureDir(dataDirectory);
    m_lock = std::make_unique<QLockFile>(QDir(dataDirectory).filePath(QStringLiteral("instance.lock")));
    // The holder keeps it for hours; only a dead holder's lock counts as stale (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(0);
    if (!m_acquired) {
        QString host, app;
        m_lock->getLockInfo(&m_holderPid, &host, &app);
    }
}

InstanceLock::~InstanceLock() = default;

} // namespace kv
