#include "store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::fileops {

namespace {

QMutex& faultMutex()
{
    static QMutex m;
    return m;
}

WriteFault& faultHook()
{
    static WriteFault f;
    return f;
}

std::optional<QString> injectedFault(const QString& path)
{
    QMutexLocker lock(&faultMutex());
    if (!faultHook())
        return std::nullopt;
    return faultHook()(path);
}

Error ioError(int code, const QString& message)
{
    return Error{QStringLiteral("File"), code, message};
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Writes all bytes to fd, retrying on short writes and EINTR.
bool writeFully(int fd, const char* data, qint64 size, int& err)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        done += n;
    }
    return true;
}

void syncDirectoryOf(const QByteArray& nativePath)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(nativePath)).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileStamp stamp(const QString& path)
{
    struct stat st
    {
    };
    FileStamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool ensureDir(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !QFileInfo(parent).isDir())
        ensureDir(parent);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(path).isDir();
}

Result<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ioError(int(file.error()), file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ioError(int(file.error()), file.errorString());
    return bytes;
}

Status writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // A hidden name, so an orphan left by a crash never looks like one of the dated copies.
    const QFileInfo info(path);
    const QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".tmp-" +
                            QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        return ioError(
            err,
            QStringLiteral("The file “%1” could not be written: %2").arg(QFileInfo(path).fileName(), errnoText(err)));
    }
    int err = 0;
    bool ok = true;
    if (const auto fault = injectedFault(path)) {
        // Half a file, as a full disk leaves it, then the failure.
        writeFully(fd, bytes.constData(), bytes.size() / 2, err);
        ::close(fd);
        ::unlink(temp.constData());
        return ioError(ENOSPC, *fault);
    }
    ok = writeFully(fd, bytes.constData(), bytes.size(), err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return ioError(
            err,
            QStringLiteral("The file “%1” could not be written: %2").arg(QFileInfo(path).fileName(), errnoText(err)));
    }
    syncDirectoryOf(target);
    return Done{};
}

Status copyAtomically(const QString& from, const QString& to)
{
    auto bytes = readAll(from);
    if (!bytes)
        return bytes.error();
    return writeAtomically(to, bytes.value());
}

void setWriteFaultForTesting(WriteFault fault)
{
    QMutexLocker lock(&faultMutex());
    faultHook() = std::move(fault);
}

} // namespace kv::fileops
