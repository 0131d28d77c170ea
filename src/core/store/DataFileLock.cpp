#include "core/store/DataFileLock.h"

#include "core/store/FileOps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

namespace kv {

namespace {

constexpr int kShortestStepMs = 4;
constexpr int kLongestStepMs = 12;

DataFileLock::Pause& pauseSlot()
{
    static DataFileLock::Pause pause;
    return pause;
}

void pauseFor(std::chrono::milliseconds step)
{
    if (const DataFileLock::Pause& pause = pauseSlot())
        pause(step);
    else
        QThread::msleep(step.count());
}

const QString kLockDomain = QStringLiteral("DataFileLock");
constexpr int kBusyCode = 2;

Error lockError(const QString& message, int code = 1)
{
    return Error{kLockDomain, code, message};
}

QString lockFailure(QLockFile::LockError error, const QString& lockFile)
{
    if (error == QLockFile::LockFailedError)
        return QStringLiteral("The data file is being written by another program.");
    // QLockFile says "permission denied" for a read-only file system, a full disk or a folder that
    // is gone as well: a file made beside the lock tells the system's own reason. The lock lives in
    // the local data folder, wherever the data file is, so that is the folder named.
    const Status made = fileops::canWriteBeside(lockFile);
    const QString reason = !made                                 ? made.error().description()
                           : error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                                 : QStringLiteral("the lock file could not be created");
    return QStringLiteral("The local data folder “%1” cannot be written (%2), so the data file could not be locked "
                          "for writing.")
        .arg(QDir::toNativeSeparators(QFileInfo(lockFile).absolutePath()), reason);
}

} // namespace

DataFileLock::DataFileLock(const QString& lockFile)
    : m_lockFile(lockFile)
    , m_lock(std::make_unique<QLockFile>(lockFile))
{
    m_lock->setStaleLockTime(int(kStaleAfter.count()));
}

DataFileLock::~DataFileLock() = default;

Status DataFileLock::acquire(std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget, Qt::PreciseTimer);
    while (true) {
        // tryLock(0) also clears a lock left by a dead writer.
        if (m_lock->tryLock(0))
            return Done{};
        const QLockFile::LockError error = m_lock->error();
        if (error != QLockFile::LockFailedError)
            return lockError(lockFailure(error, m_lockFile)); // waiting does not make a folder writable
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return lockError(lockFailure(error, m_lockFile), kBusyCode);
        const qint64 step = QRandomGenerator::global()->bounded(kShortestStepMs, kLongestStepMs + 1);
        pauseFor(std::chrono::milliseconds(std::min(step, left)));
    }
}

void DataFileLock::unlock()
{
    m_lock->unlock();
}

bool DataFileLock::isLocked() const
{
    return m_lock->isLocked();
}

bool DataFileLock::isBusy(const Error& error)
{
    return error.domain == kLockDomain && error.code == kBusyCode;
}

void DataFileLock::setPauseForTesting(Pause pause)
{
    pauseSlot() = std::move(pause);
}

} // namespace kv
