#include "DataFile.h"

#include "JsonRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::mcp {

namespace {

constexpr int kStaleLockMs = 10'000;

QString systemError(int error)
{
    return qt_error_string(error);
}

// Creates every missing folder of the path, each 0700 like the application's folders.
Status makeFolders(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir()) {
        return Status::success();
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != QFileInfo(folder).absoluteFilePath()) {
        const Status made = makeFolders(parent);
        if (!made.ok()) {
            return made;
        }
    }
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return Status::failure(QStringLiteral("Could not create the folder %1: %2").arg(folder, systemError(errno)));
    }
    if (!QFileInfo(folder).isDir()) {
        return Status::failure(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
    return Status::success();
}

} // namespace

bool waitUntilReady(int fd, short events)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) {
            // A hang-up or error is reported by the read or write that follows.
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

Status writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A non-blocking descriptor that is full for now: wait until it drains.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(fd, POLLOUT)) {
                continue;
            }
            return Status::failure(systemError(errno));
        }
        data += written;
        left -= written;
    }
    return Status::success();
}

QString userDefaultsPath()
{
    // The application's QSettings("com.local.kestrelvault") in native format.
    return QSettings(QStringLiteral("com.local.kestrelvault")).fileName();
}

QString dataFilePath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUORB_DATA_FILE");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    QSettings defaults(QStringLiteral("com.local.kestrelvault"));
    defaults.sync();
    const QVariant syncDir = defaults.value(QStringLiteral("quorb.syncDir"));
    if (syncDir.isValid() && !syncDir.toString().isEmpty()) {
        return syncDir.toString() + QStringLiteral("/data.json");
    }
    return localDataFolder() + QStringLiteral("/data.json");
}

QString localDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrelvault");
}

LoadedData loadDataFile(const QString& path)
{
    LoadedData loaded;
    const QFileInfo info(path);
    if (!info.exists()) {
        loaded.state = LoadState::Missing;
        return loaded;
    }
    loaded.state = LoadState::Unreadable;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return loaded;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return loaded;
    }
    loaded.data = document.object();
    loaded.state = LoadState::Loaded;
    return loaded;
}

Status saveDataFile(const QString& path, const QJsonObject& data)
{
    // A data file the user linked elsewhere stays a link: the file it points to is replaced.
    const QFileInfo link(path);
    const QFileInfo info(link.isSymLink() ? link.symLinkTarget() : path);
    const Status folder = makeFolders(info.absolutePath());
    if (!folder.ok()) {
        return folder;
    }
    if (info.exists() && !info.isFile()) {
        return Status::failure(QStringLiteral("The data file %1 is not a regular file.").arg(path));
    }
    if (info.exists() && !info.isWritable()) {
        return Status::failure(QStringLiteral("The data file %1 is read-only.").arg(path));
    }
    if (!allNumbersFinite(data)) {
        return Status::failure(QStringLiteral("The data could not be written as JSON: a number is not finite."));
    }
    const QByteArray bytes = QJsonDocument(data).toJson(QJsonDocument::Indented);

    QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data()); // created 0600
    if (fd < 0) {
        return Status::failure(QStringLiteral("Could not write the data file %1: %2").arg(path, systemError(errno)));
    }
    Status written = writeAll(fd, bytes);
    if (written.ok() && ::fsync(fd) != 0) {
        written = Status::failure(systemError(errno));
    }
    if (::close(fd) != 0 && written.ok()) {
        written = Status::failure(systemError(errno));
    }
    if (written.ok() && ::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        written = Status::failure(systemError(errno));
    }
    if (!written.ok()) {
        ::unlink(temporary.constData());
        return Status::failure(QStringLiteral("Could not write the data file %1: %2").arg(path, written.error()));
    }
    return Status::success();
}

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
        const Status folder = makeFolders(dir);
        if (!folder.ok()) {
            return folder;
        }
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A save takes well under a second; a lock this old belongs to a writer that died.
    m_lock->setStaleLockTime(kStaleLockMs);
    if (m_lock->tryLock(int(timeout.count()))) {
        return Status::success();
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError) {
        return Status::failure(QStringLiteral("The data file is being saved by another program; try again."));
    }
    return Status::failure(QStringLiteral("Could not create the lock file %1.").arg(lockPath()));
}

} // namespace kv::mcp
