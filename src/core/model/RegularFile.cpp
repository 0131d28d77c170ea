#include "core/model/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::regularfile {

Status open(QFile& file, const QString& path)
{
    // O_NONBLOCK makes opening a FIFO without a writer return at once instead of waiting for one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The same code and text as QFile's own failure to open.
        return Error{errorDomain, int(QFileDevice::OpenError), QString::fromLocal8Bit(std::strerror(errno))};
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{errorDomain, notRegularCode,
                     QStringLiteral("“%1” is not a regular file.").arg(QFileInfo(path).fileName())};
    }
    // Reads of a regular file never wait anyway; the flag goes so that nothing downstream sees it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Error{errorDomain, int(file.error()), file.errorString()};
    }
    return Done{};
}

bool isRegular(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace kv::regularfile
