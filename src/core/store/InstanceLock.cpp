#include "core/store/InstanceLock.h"

#include "core/store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether a new file can be written in `folder`, found by making one: nothing else tells a full disk
// from a refused right. The reason as the system states it, or empty when the folder took the file.
QString writeProblem(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        // The first missing folder on the way down says why the rest could not be made.
        QString missing = folder;
        while (!QFileInfo::exists(QFileInfo(missing).absolutePath()))
            missing = QFileInfo(missing).absolutePath();
        if (::mkdir(QFile::encodeName(missing).constData(), 0700) != 0)
            return errnoText(errno);
        if (!QFileInfo(folder).isDir())
            return errnoText(ENOENT);
    }
    const QByteArray native = QFile::encodeName(folder);
    // An unnamed file leaves nothing behind, whatever happens next.
    int fd = ::open(native.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const QByteArray probe = native + "/.instance.lock.probe-" + QByteArray::number(qint64(::getpid()));
        fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::unlink(probe.constData());
    }
    if (fd < 0)
        return errnoText(errno);
    // A full disk may still hand out a new, empty file.
    const char block[512] = {};
    int err = 0;
    if (::write(fd, block, sizeof block) != ssize_t(sizeof block) || ::fsync(fd) != 0)
        err = errno ? errno : ENOSPC;
    ::close(fd);
    return err ? errnoText(err) : QString();
}

} // namespace

InstanceLock::InstanceLock(const QString& dataDirectory)
    : m_dataDirectory(dataDirectory)
{
    fileops::ensureDir(dataDirectory);
    m_lock = std::make_unique<QLockFile>(QDir(dataDirectory).filePath(QStringLiteral("instance.lock")));
    // The holder keeps it for hours; only a dead holder's lock counts as stale (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        classifyFailure();
}

InstanceLock::~InstanceLock() = default;

void InstanceLock::classifyFailure()
{
    if (m_lock->error() == QLockFile::LockFailedError) {
        QString host, app;
        const bool known = m_lock->getLockInfo(&m_holderPid, &host, &app);
        if (!known || host != QSysInfo::machineHostName() || processRunning(m_holderPid)) {
            m_state = State::HeldByRunningInstance;
            return;
        }
        // QLockFile clears the lock of a holder that died on this machine. One still there could not
        // be cleared: a folder that takes no change, not a running copy.
        m_reason = writeProblem(m_dataDirectory);
        if (m_reason.isEmpty()) {
            // The folder is writable after all: another copy starting in the same moment has it.
            m_state = State::HeldByRunningInstance;
            return;
        }
        m_holderPid = 0;
        m_state = State::FolderNotWritable;
        return;
    }
    m_state = State::FolderNotWritable;
    m_reason = writeProblem(m_dataDirectory);
    if (m_reason.isEmpty())
        m_reason = QStringLiteral("the lock file could not be created");
}

QString InstanceLock::refusal() const
{
    switch (m_state) {
    case State::Acquired:
        return QString();
    case State::HeldByRunningInstance:
        return QStringLiteral("Quorb is already running with this data folder.");
    case State::FolderNotWritable:
        return QStringLiteral("Quorb cannot write to the data folder: ") + m_reason;
    }
    return QString();
}

QString InstanceLock::readOnlyNote() const
{
    switch (m_state) {
    case State::Acquired:
        return QString();
    case State::HeldByRunningInstance:
        return QStringLiteral("Read-only: Quorb is already running with this data folder, so changes made here are "
                              "not saved.");
    case State::FolderNotWritable:
        return QStringLiteral("Read-only: Quorb cannot write to the data folder “%1” (%2), so changes are not saved.")
            .arg(QDir::toNativeSeparators(m_dataDirectory), m_reason);
    }
    return QString();
}

} // namespace kv
