#include "DataFileLock.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <thread>

namespace kv::mcp {

namespace {

constexpr int kStaleLockMs = 10'000;
// Between two looks at a taken lock: short, so a freed lock is soon taken again, and jittered, so
// waiting writers do not look in lockstep and one of them gets it each time.
constexpr int kLockPollMinMs = 2;
constexpr int kLockPollMaxMs = 20;

DataFileLock::Pause& pauseSlot()
{
    static DataFileLock::Pause pause;
    return pause;
}

} // namespace

DataFileLock::DataFileLock(const QString& dataFile)
    : m_dataFile(dataFile)
{
}

DataFileLock::~DataFileLock()
{
    if (m_lock) {
        m_lock->unlock();
    }
}

Status DataFileLock::acquire(std::chrono::milliseconds timeout)
{
    for (const QString& dir : {QFileInfo(m_dataFile).absolutePath(), localDataFolder()}) {
        Status folder = makeFolders(dir);
        if (!folder.ok()) {
            return folder;
        }
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A save takes well under a second; a lock this old belongs to a writer that died.
    m_lock->setStaleLockTime(kStaleLockMs);
    // QLockFile's own waiting doubles its sleep each round, so a writer queued behind a few others
    // oversleeps its whole budget; looking again every few milliseconds keeps the queue moving.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (m_lock->tryLock(0)) {
            return Status::success();
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const std::chrono::milliseconds pause(QRandomGenerator::global()->bounded(kLockPollMinMs, kLockPollMaxMs + 1));
        if (const Pause& testPause = pauseSlot()) {
            testPause(std::min(pause, left));
        } else {
            std::this_thread::sleep_for(std::min(pause, left));
        }
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError) {
        return Status::failure(QStringLiteral("The data file is being saved by another program; try again."));
    }
    return Status::failure(QStringLiteral("Could not create the lock file %1.").arg(lockPath()));
}

void DataFileLock::setPauseForTesting(Pause pause)
{
    pauseSlot() = std::move(pause);
}

} // namespace kv::mcp
