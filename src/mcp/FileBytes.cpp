/*
 * Reads a whole file into a move-only buffer taken from LargeAllocator. read() opens the file
 * without blocking and checks that it is a regular file. It reserves the file's size plus one MiB
 * and then reads until end of file, doubling the buffer whenever it fills. The read fails once the
 * bytes pass `maxBytes`. reserve and release keep m_data, m_capacity and m_size consistent: all
 * three set or all three zero.
 */
#include "FileBytes.h"

#include "LargeMemory.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv::mcp {

namespace {

// Room for a file that grows while it is read, before the buffer has to move.
constexpr size_t kGrowth = size_t(1) << 20;

} // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
{
    *this = std::move(other);
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    // Without this guard a self-move would release the very buffer it then takes back.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FileBytes::~FileBytes()
{
    release();
}

void FileBytes::release()
{
    if (m_data) {
        // The block goes back with the capacity it was allocated with.
        LargeAllocator<char>().deallocate(m_data, m_capacity);
    }
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
}

// A failed allocation leaves the current buffer and its bytes untouched and returns false. m_size
// is saved before release() zeroes it.
bool FileBytes::reserve(size_t capacity)
{
    char* data = nullptr;
    try {
        data = LargeAllocator<char>().allocate(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (m_size > 0) {
        std::memcpy(data, m_data, m_size);
    }
    const size_t size = m_size;
    release();
    m_data = data;
    m_capacity = capacity;
    m_size = size;
    return true;
}

Result<std::optional<FileBytes>> FileBytes::read(const QString& path, qint64 maxBytes)
{
    using Read = Result<std::optional<FileBytes>>;
    // Non-blocking, so a FIFO standing where the file should be cannot hang the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A missing file or a missing folder on the way is no file; any other open error is a failure.
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Read::success(std::nullopt);
        }
        return Read::failure(QStringLiteral("it could not be opened: %1").arg(qt_error_string(errno)));
    }
    struct stat info
    {
    };
    // fstat runs on the open descriptor, so the file checked is the one then read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Read::failure(QStringLiteral("it is not a regular file"));
    }
    FileBytes bytes;
    // A 50 MiB file gets a 51 MiB buffer; unless it grows by a MiB meanwhile, the final read
    // returns 0 before the buffer fills, and no second allocation happens.
    if (!bytes.reserve(size_t(info.st_size) + kGrowth)) {
        ::close(fd);
        return Read::failure(QStringLiteral("it does not fit in memory"));
    }
    for (;;) {
        if (bytes.m_size == bytes.m_capacity && !bytes.reserve(bytes.m_capacity * 2)) {
            ::close(fd);
            return Read::failure(QStringLiteral("it does not fit in memory"));
        }
        const ssize_t got = ::read(fd, bytes.m_data + bytes.m_size, bytes.m_capacity - bytes.m_size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return Read::failure(QStringLiteral("it could not be read: %1").arg(qt_error_string(error)));
        }
        if (got == 0) {
            break;
        }
        // The bound is checked after each read, so a growing file fails instead of coming back cut
        // short.
        bytes.m_size += size_t(got);
        if (maxBytes >= 0 && bytes.m_size > size_t(maxBytes)) {
            ::close(fd);
            return Read::failure(QStringLiteral("it grew past %1 bytes while it was read").arg(maxBytes));
        }
    }
    ::close(fd);
    return Read::success(std::move(bytes));
}

} // namespace kv::mcp
