#include "core/store/DataFileLock.h"

#include <QDeadlineTimer>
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

Error lockError(const QString& message)
{
    return Error{QStringLiteral("DataFile"), 1, message};
}

QString lockFailure(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::LockFailedError:
        return QStringLiteral("The data file is being written by another program.");
    case QLockFile::PermissionError:
        return QStringLiteral("The folder of the data file cannot be written (permission denied).");
    default:
        return QStringLiteral("The lock file beside the data file could not be created.");
    }
}

} // namespace

DataFileLock::DataFileLock(const QString& lockFile)
    : m_lock(std::make_unique<QLockFile>(lockFile))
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
            return lockError(lockFailure(error)); // waiting does not make a folder writable
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return lockError(lockFailure(error));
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

void DataFileLock::setPauseForTesting(Pause pause)
{
    pauseSlot() = std::move(pause);
}

} // namespace kv
