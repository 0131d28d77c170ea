#include "DataFile.h"

#include "FileBytes.h"
#include "JsonLayout.h"
#include "JsonRead.h"
#include "JsonScanner.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::mcp {

namespace {

// mkstemp's six replaced characters.
constexpr int kTemporarySuffix = 6;

// Where a chain of links ends (the file need not exist); none for a loop or a chain too long to follow.
std::optional<QString> followLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            return current;
        }
        const QByteArray native = QFile::encodeName(current);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative link is read from the folder that holds the link.
        current = QFileInfo(next).isAbsolute()
                      ? next
                      : QFileInfo(info.absolutePath() + QLatin1Char('/') + next).absoluteFilePath();
    }
    return std::nullopt;
}

// The user marked the file read-only. Root may write anything, so for root only the mode bits tell.
bool isMarkedReadOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0) {
        return false;
    }
    if (::geteuid() == 0) {
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0) {
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

QString systemError(int error)
{
    return qt_error_string(error);
}

// "3.1 GB" or "257 MB", rounded up as the application writes a data file's size.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kMB = qint64(1) << 20;
    constexpr qint64 kGB = qint64(1) << 30;
    if (bytes >= kGB) {
        const qint64 tenths = (bytes * 10 + kGB - 1) / kGB;
        return QStringLiteral("%1.%2 GB").arg(tenths / 10).arg(tenths % 10);
    }
    return QStringLiteral("%1 MB").arg((bytes + kMB - 1) / kMB);
}

// The bounds a test set; zero: the constants.
std::atomic<qint64> g_testReadBytes{0};
std::atomic<qint64> g_testKeepBytes{0};

} // namespace

qint64 maxDataFileBytes()
{
    const qint64 test = g_testReadBytes.load(std::memory_order_relaxed);
    return test > 0 ? test : kMaxDataFileBytes;
}

qint64 keepDataFileBytes()
{
    const qint64 test = g_testKeepBytes.load(std::memory_order_relaxed);
    return test > 0 ? test : kKeepDataFileBytes;
}

void setDataFileBoundsForTesting(qint64 readBytes, qint64 keepBytes)
{
    g_testReadBytes.store(readBytes, std::memory_order_relaxed);
    g_testKeepBytes.store(keepBytes, std::memory_order_relaxed);
}

namespace {

std::function<void(int, short)>& readyWaitProbe()
{
    static std::function<void(int, short)> probe;
    return probe;
}

} // namespace

void setReadyWaitProbeForTesting(std::function<void(int fd, short events)> probe)
{
    readyWaitProbe() = std::move(probe);
}

bool waitUntilReady(int fd, short events)
{
    if (const std::function<void(int, short)>& probe = readyWaitProbe()) {
        probe(fd, events);
    }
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

Status writeAll(int fd, QByteArrayView bytes)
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
    QString fromEnvironment = qEnvironmentVariable("QUORB_DATA_FILE");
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

Status makeFolders(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir()) {
        return Status::success();
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != QFileInfo(folder).absoluteFilePath()) {
        Status made = makeFolders(parent);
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

QString localDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrelvault");
}

Status checkDocument(QByteArrayView bytes)
{
    JsonScanner scanner(bytes);
    const bool object = scanner.peek() == JsonScanner::Kind::Object;
    scanner.skipValue();
    if (!scanner.atEnd()) {
        return Status::failure(scanner.errorText());
    }
    if (!object) {
        return Status::failure(QStringLiteral("its root is not a JSON object"));
    }
    return Status::success();
}

QString unreadableDataFileText(const QString& reason)
{
    return QStringLiteral("The data file could not be read as a Quorb data file: %1.").arg(reason);
}

std::optional<QString> tooLargeDataFile(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_size <= maxDataFileBytes()) {
        return std::nullopt;
    }
    return QStringLiteral("The data file is %1, larger than the %2 Quorb reads.")
        .arg(sizeText(info.st_size), sizeText(maxDataFileBytes()));
}

Result<std::optional<FileBytes>> readDataFileBytes(const QString& path)
{
    if (const std::optional<QString> tooLarge = tooLargeDataFile(path)) {
        return Result<std::optional<FileBytes>>::failure(*tooLarge);
    }
    Result<std::optional<FileBytes>> bytes = FileBytes::read(path, maxDataFileBytes());
    if (!bytes.ok()) {
        return Result<std::optional<FileBytes>>::failure(unreadableDataFileText(bytes.error()));
    }
    return bytes;
}

LoadedData loadDataFile(const QString& path)
{
    LoadedData loaded;
    if (const std::optional<QString> tooLarge = tooLargeDataFile(path)) {
        loaded.state = LoadState::Unreadable;
        loaded.problem = *tooLarge;
        loaded.tooLarge = true;
        return loaded;
    }
    const Result<std::optional<FileBytes>> bytes = FileBytes::read(path, maxDataFileBytes());
    if (!bytes.ok()) {
        loaded.state = LoadState::Unreadable;
        loaded.problem = bytes.error();
        loaded.notAFile = true;
        return loaded;
    }
    if (!bytes.value()) {
        loaded.state = LoadState::Missing;
        return loaded;
    }
    // Qt's parser takes the last of repeated keys and lone surrogate escapes the application
    // refuses; only a document the application reads is opened for a change.
    const QByteArrayView view = bytes.value()->view();
    const Status document = checkDocument(view);
    if (!document.ok()) {
        loaded.state = LoadState::Unreadable;
        loaded.problem = document.error();
        return loaded;
    }
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromRawData(view.data(), view.size()), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject()) {
        loaded.state = LoadState::Unreadable;
        loaded.problem = error.errorString();
        return loaded;
    }
    loaded.data = parsed.object();
    loaded.state = LoadState::Loaded;
    return loaded;
}

int removeStaleTemporaries(const QString& target, std::chrono::seconds age)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    const auto isOurs = [&prefix](const QString& name) {
        if (name.size() != prefix.size() + kTemporarySuffix || !name.startsWith(prefix)) {
            return false;
        }
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const char16_t c = name.at(i).unicode();
            const bool alphanumeric = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
            if (!alphanumeric) {
                return false;
            }
        }
        return true;
    };
    const ::time_t cutoff = ::time(nullptr) - ::time_t(age.count());
    int removed = 0;
    QDirIterator entries(info.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (!isOurs(name)) {
            continue;
        }
        const QByteArray native = QFile::encodeName(entries.filePath());
        struct stat file
        {
        };
        // Only plain files this user made, never what a link points to.
        if (::lstat(native.constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid() ||
            file.st_mtime > cutoff) {
            continue;
        }
        if (::unlink(native.constData()) == 0) {
            ++removed;
        }
    }
    return removed;
}

namespace {

// The file a write replaces: where the chain of links from `path` ends, in a folder that exists, and
// neither something other than a regular file nor a file the user made read-only.
Result<QFileInfo> writableTarget(const QString& path)
{
    // A data file the user linked elsewhere stays a link: the file at the end of the chain is replaced.
    const std::optional<QString> target = followLinks(path);
    if (!target) {
        return Result<QFileInfo>::failure(
            QStringLiteral("The data file %1 is a link that leads round in a loop.").arg(path));
    }
    const QFileInfo info(*target);
    Status folder = makeFolders(info.absolutePath());
    if (!folder.ok()) {
        return Result<QFileInfo>::failure(folder.error());
    }
    if (info.exists() && !info.isFile()) {
        return Result<QFileInfo>::failure(QStringLiteral("The data file %1 is not a regular file.").arg(path));
    }
    if (info.exists() && isMarkedReadOnly(info.absoluteFilePath())) {
        return Result<QFileInfo>::failure(QStringLiteral("The data file %1 is read-only.").arg(path));
    }
    return Result<QFileInfo>::success(info);
}

Status withinBounds(qint64 size, WriteKind kind)
{
    // Neither program writes a file the other then refuses to read.
    if (size > maxDataFileBytes()) {
        return Status::failure(QStringLiteral("The data file would be %1, larger than the %2 Quorb reads, so it was "
                                              "left as it was.")
                                   .arg(sizeText(size), sizeText(maxDataFileBytes())));
    }
    // An addition past the size both programs keep is refused, as the application refuses an import.
    if (kind == WriteKind::AddsRecord && size > keepDataFileBytes()) {
        return Status::failure(QStringLiteral("The data file would be %1, larger than the %2 Quorb keeps, so it was "
                                              "left as it was.")
                                   .arg(sizeText(size), sizeText(keepDataFileBytes())));
    }
    return Status::success();
}

// Writes `pieces`, one after another, to a 0600 temporary file beside `target` and renames it over
// the target, so a reader sees the old file or the new one.
Status replaceWith(const QString& path, const QFileInfo& target, std::initializer_list<QByteArrayView> pieces)
{
    // A write killed between creating its temporary file and renaming it leaves a hidden full copy
    // behind; the next write clears those away.
    removeStaleTemporaries(target.absoluteFilePath());
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data()); // created 0600
    if (fd < 0) {
        return Status::failure(QStringLiteral("Could not write the data file %1: %2").arg(path, systemError(errno)));
    }
    Status written = Status::success();
    for (const QByteArrayView piece : pieces) {
        if (written.ok()) {
            written = writeAll(fd, piece);
        }
    }
    if (written.ok() && ::fsync(fd) != 0) {
        written = Status::failure(systemError(errno));
    }
    if (::close(fd) != 0 && written.ok()) {
        written = Status::failure(systemError(errno));
    }
    if (written.ok() &&
        ::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        written = Status::failure(systemError(errno));
    }
    if (!written.ok()) {
        ::unlink(temporary.constData());
        return Status::failure(QStringLiteral("Could not write the data file %1: %2").arg(path, written.error()));
    }
    return Status::success();
}

} // namespace

Status saveDataFile(const QString& path, const QJsonObject& data, WriteKind kind)
{
    const Result<QFileInfo> target = writableTarget(path);
    if (!target.ok()) {
        return Status::failure(target.error());
    }
    if (!allNumbersFinite(data)) {
        return Status::failure(QStringLiteral("The data could not be written as JSON: a number is not finite."));
    }
    const QByteArray bytes = layoutDocument(data);
    if (Status bounded = withinBounds(bytes.size(), kind); !bounded.ok()) {
        return bounded;
    }
    return replaceWith(path, target.value(), {bytes});
}

Status saveSplicedDataFile(const QString& path, QByteArrayView original, const ByteSplice& splice, WriteKind kind)
{
    Q_ASSERT(splice.at >= 0 && splice.removed >= 0 && splice.at + splice.removed <= original.size());
    const Result<QFileInfo> target = writableTarget(path);
    if (!target.ok()) {
        return Status::failure(target.error());
    }
    if (Status bounded = withinBounds(original.size() - splice.removed + splice.inserted.size(), kind); !bounded.ok()) {
        return bounded;
    }
    return replaceWith(path, target.value(),
                       {original.first(splice.at), splice.inserted, original.sliced(splice.at + splice.removed)});
}

} // namespace kv::mcp
