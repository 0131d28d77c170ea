#include "core/store/FileOps.h"

#include "core/model/LargeLists.h"
#include "core/model/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::fileops {

namespace {

constexpr qint64 kLargeRead = qint64(4) << 20;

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

// The kernel gives up after this many links in one lookup (MAXSYMLINKS); so do we.
constexpr int kMaxLinkHops = 40;

// Hidden, so an orphan left by a crash never looks like one of the dated copies; the ".tmp-" part
// holds a '-', which mkstemp's letters never do, so these names never meet QuorbMCP's
// ".<name>.XXXXXX" copies.
QString temporaryCopyName(const QString& fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".tmp-") +
           QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 36));
}

const QRegularExpression& temporaryCopyPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.tmp-[0-9a-z]{1,13}$"));
    return re;
}

// `path` with its folder resolved to the real one (links and ".." as the kernel reads them), so
// that later string handling of the path, which treats ".." by the letters, means the same folder.
QString withRealFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return path; // no such folder: the write fails there with its own reason
    return (real == QLatin1String("/") ? QString() : real) + QLatin1Char('/') + path.mid(slash + 1);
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
    return readAll(path, -1);
}

Result<QByteArray> readAll(const QString& path, qint64 maxBytes, qint64* sizeOut)
{
    QFile file;
    if (Status opened = regularfile::open(file, path); !opened)
        return opened.error();
    // A large file is read into one block backed by huge pages where the kernel offers them:
    // filling 50 MB of fresh 4 KiB pages costs ten times the copy itself.
    const qint64 expected = file.size();
    const auto tooLarge = [&](qint64 size) {
        if (sizeOut)
            *sizeOut = size;
        return ioError(tooLargeCode, QStringLiteral("The file is larger than %1 bytes.").arg(maxBytes));
    };
    if (maxBytes >= 0 && expected > maxBytes)
        return tooLarge(expected);
    QByteArray bytes;
    if (expected >= kLargeRead) {
        bytes = QByteArray(expected, Qt::Uninitialized);
        detail::adviseHugePages(bytes.constData(), size_t(expected));
        qint64 got = 0;
        while (got < expected) {
            const qint64 n = file.read(bytes.data() + got, expected - got);
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got); // shorter than it was a moment ago
    }
    // Or longer: the rest, in pieces, until one byte past the bound.
    if (maxBytes < 0) {
        bytes += file.readAll();
    } else {
        char piece[64 * 1024];
        for (qint64 n; bytes.size() <= maxBytes && (n = file.read(piece, sizeof piece)) > 0;)
            bytes.append(piece, n);
    }
    if (file.error() != QFileDevice::NoError)
        return ioError(int(file.error()), file.errorString());
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return tooLarge(qMax(file.size(), qint64(bytes.size())));
    return bytes;
}

Result<QString> followLinks(const QString& path)
{
    QString current = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QByteArray native = QFile::encodeName(current);
        struct stat st
        {
        };
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return withRealFolder(current); // the end of the chain, present or not
        QByteArray target(qMax<qsizetype>(st.st_size, PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            const int err = errno;
            return ioError(err, QStringLiteral("The link “%1” could not be read: %2")
                                    .arg(QFileInfo(current).fileName(), errnoText(err)));
        }
        const QString next = QFile::decodeName(target.left(n));
        // A relative target counts from the folder that holds the link.
        current = QDir::isAbsolutePath(next)
                      ? next
                      : withRealFolder(current).section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') + next;
    }
    return ioError(ELOOP, QStringLiteral("The link “%1” leads round in a loop.").arg(QFileInfo(path).fileName()));
}

bool isMarkedReadOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        return false;
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

std::optional<QString> temporaryCopyTarget(const QString& name)
{
    const QRegularExpressionMatch match = temporaryCopyPattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

int removeStaleTemporaryCopies(const QString& folder, const std::function<bool(const QString&)>& isOwnFile,
                               std::chrono::seconds minAge)
{
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    const std::time_t now = std::time(nullptr);
    const uid_t me = ::geteuid();
    int removed = 0;
    for (const QString& name : names) {
        const auto target = temporaryCopyTarget(name);
        if (!target || !isOwnFile(*target))
            continue;
        const QByteArray native = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st
        {
        };
        // Never a link (whatever it points at), never another user's file, never a fresh one.
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        if (minAge.count() > 0 && now - st.st_mtim.tv_sec <= minAge.count())
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

namespace {

QString notWrittenText(const QString& path, int err)
{
    return QStringLiteral("The file “%1” could not be written: %2").arg(QFileInfo(path).fileName(), errnoText(err));
}

// Writes a temporary file beside `path` with `body`, makes it durable and renames it over `path`.
// The temporary file a replacement of `path` is written to, made beside it for this process alone;
// `fd` is negative and `error` says why when it could not be made.
struct TemporaryBeside
{
    QByteArray name;
    int fd = -1;
    int error = 0;
};

TemporaryBeside openTemporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    TemporaryBeside beside;
    beside.name = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + temporaryCopyName(info.fileName()));
    beside.fd = ::open(beside.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (beside.fd < 0)
        beside.error = errno;
    return beside;
}

// `body(fd, limit, err)` writes at most `limit` bytes (all when negative) and says whether it
// succeeded; an injected fault stops it halfway through `size` bytes, as a full disk would. A
// `cancelled` that says so once the file is durable stops short of the rename.
template <typename Body>
Status replaceWith(const QString& path, qint64 size, Body body, const std::function<bool()>& cancelled = {})
{
    const QByteArray target = QFile::encodeName(path);
    const TemporaryBeside beside = openTemporaryBeside(path);
    const QByteArray& temp = beside.name;
    const int fd = beside.fd;
    if (fd < 0)
        return ioError(beside.error, notWrittenText(path, beside.error));
    int err = 0;
    if (const auto fault = injectedFault(path)) {
        body(fd, size / 2, err);
        ::close(fd);
        ::unlink(temp.constData());
        return ioError(ENOSPC, *fault);
    }
    bool ok = body(fd, -1, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    // Syncing a large file takes a while: a cancel that came meanwhile still leaves nothing.
    if (ok && cancelled && cancelled()) {
        ::unlink(temp.constData());
        return ioError(cancelledCode, QStringLiteral("The copy was cancelled."));
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return ioError(err, notWrittenText(path, err));
    }
    syncDirectoryOf(target);
    return Done{};
}

} // namespace

Status writeAtomically(const QString& path, const QByteArray& bytes)
{
    return writeAtomically(path, bytes, {});
}

Status writeAtomically(const QString& path, const QByteArray& bytes, const std::function<bool()>& cancelled)
{
    return replaceWith(
        path, bytes.size(),
        [&](int fd, qint64 limit, int& err) {
            return writeFully(fd, bytes.constData(), limit < 0 ? bytes.size() : limit, err);
        },
        cancelled);
}

Status copyAtomically(const QString& from, const QString& to)
{
    QFile source;
    if (Status opened = regularfile::open(source, from); !opened)
        return opened.error();
    return copyAtomically(source, to, CopyBounds{});
}

bool isCancelled(const Error& error)
{
    return error.domain == QLatin1String("File") && error.code == cancelledCode;
}

Status copyAtomically(QFile& source, const QString& to, const CopyBounds& bounds)
{
    static_assert(tooLargeCode == EFBIG && cancelledCode == ECANCELED);
    // In pieces: a backup of a large data file never holds the whole file in memory.
    std::optional<Error> stopped;
    const qint64 expected = source.size() - source.pos();
    Status written = replaceWith(
        to, expected,
        [&](int fd, qint64 limit, int& err) {
            constexpr qint64 kPiece = qint64(1) << 20;
            QByteArray piece(kPiece, Qt::Uninitialized);
            qint64 copied = 0;
            while (limit < 0 || copied < limit) {
                if (bounds.cancelled && bounds.cancelled()) {
                    stopped = ioError(cancelledCode, QStringLiteral("The copy was cancelled."));
                    err = ECANCELED;
                    return false;
                }
                // One byte past the bound tells a file that grew from one that ends there.
                qint64 want = limit < 0 ? kPiece : qMin(kPiece, limit - copied);
                if (bounds.maxBytes >= 0)
                    want = qMin(want, bounds.maxBytes + 1 - copied);
                const qint64 n = source.read(piece.data(), want);
                if (n < 0) {
                    stopped = ioError(int(source.error()), source.errorString());
                    err = EIO;
                    return false;
                }
                if (n == 0)
                    return true;
                if (bounds.maxBytes >= 0 && copied + n > bounds.maxBytes) {
                    stopped =
                        ioError(tooLargeCode, QStringLiteral("The file is larger than %1 bytes.").arg(bounds.maxBytes));
                    err = EFBIG;
                    return false;
                }
                if (!writeFully(fd, piece.constData(), n, err))
                    return false;
                copied += n;
            }
            return true;
        },
        bounds.cancelled);
    if (!written && stopped)
        return *stopped;
    return written;
}

Status canWriteBeside(const QString& path)
{
    if (const auto fault = injectedFault(path))
        return ioError(EACCES, *fault);
    const TemporaryBeside beside = openTemporaryBeside(path);
    if (beside.fd < 0)
        return ioError(beside.error, errnoText(beside.error));
    ::close(beside.fd);
    ::unlink(beside.name.constData());
    return Done{};
}

void failWritesPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void setWriteFaultForTesting(WriteFault fault)
{
    QMutexLocker lock(&faultMutex());
    faultHook() = std::move(fault);
}

} // namespace kv::fileops
