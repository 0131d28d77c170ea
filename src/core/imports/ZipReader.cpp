#include "core/imports/ZipReader.h"

#include "core/model/RegularFile.h"

#include <QFile>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#include <zip.h>

namespace kv {

namespace {

// A large part is written once, front to back, into memory the process has not touched yet. In
// huge pages that is a few faults instead of one per 4 KB page, which on a virtual machine is most
// of what inflating a sheet of tens of megabytes costs. A hint only: the kernel may ignore it.
void adviseHugePages(QByteArray& data)
{
    constexpr qsizetype kHugePage = qsizetype(2) * 1024 * 1024;
    if (data.capacity() < 4 * kHugePage)
        return;
    char* const begin = data.data();
    const auto address = reinterpret_cast<quintptr>(begin);
    const qsizetype skip = qsizetype((kHugePage - address % kHugePage) % kHugePage);
    const qsizetype length = (data.capacity() - skip) / kHugePage * kHugePage;
    if (length > 0)
        ::madvise(begin + skip, std::size_t(length), MADV_HUGEPAGE);
}

} // namespace

ZipReader::ZipReader(qint64 maxEntryBytes, qint64 maxTotalBytes)
    : m_maxEntryBytes(maxEntryBytes)
    , m_maxTotalBytes(maxTotalBytes)
{
}

ZipReader::~ZipReader()
{
    if (m_archive)
        zip_discard(m_archive);
}

bool ZipReader::openFile(const QString& path)
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    // libzip reads the central directory and the requested entries straight from the file, through
    // a descriptor of its own once the path proved to be a regular file (a FIFO would block it).
    QFile file;
    if (!regularfile::open(file, path))
        return false;
    m_archiveBytes = file.size();
    const int fd = ::dup(file.handle());
    if (fd < 0)
        return false;
    int error = 0;
    m_archive = zip_fdopen(fd, 0, &error);
    if (!m_archive)
        ::close(fd); // zip_fdopen owns the descriptor only when it succeeds
    return m_archive != nullptr;
}

bool ZipReader::openData(const QByteArray& data)
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    m_data = data;
    m_archiveBytes = m_data.size();
    if (m_data.isEmpty())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return m_archive != nullptr;
}

ZipReader::Entry ZipReader::read(const char* name)
{
    Entry entry;
    m_lastReservation = 0;
    if (!m_archive)
        return entry;
    const zip_int64_t index = zip_name_locate(m_archive, name, 0);
    if (index < 0) {
        entry.status = Status::Missing;
        return entry;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    const qint64 budget = std::min(m_maxEntryBytes, m_maxTotalBytes - m_totalRead);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > zip_uint64_t(std::max<qint64>(budget, 0)))
        return entry; // declared too large: fail before inflating anything

    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        return entry;
    QByteArray data;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > 0) {
        // The declared sizes are the writer's word: reserve no more than the archive's own bytes can
        // inflate to, so a few hundred bytes that claim 128 MB cost nothing up front.
        constexpr zip_uint64_t kMaxInflateRatio = 1032; // deflate's ceiling
        zip_uint64_t stored = zip_uint64_t(std::max<qint64>(m_archiveBytes, 0));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            stored = std::min(stored, st.comp_size);
        data.reserve(qsizetype(std::min(st.size, stored * kMaxInflateRatio + 1024)));
        m_lastReservation = data.capacity();
        adviseHugePages(data);
    }
    char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The declared size may lie: the cap is checked against what actually inflates.
        if (data.size() + n > budget) {
            ok = false;
            break;
        }
        data.append(chunk, qsizetype(n));
    }
    zip_fclose(file);
    if (!ok)
        return entry;
    m_totalRead += data.size();
    entry.status = Status::Ok;
    entry.data = std::move(data);
    return entry;
}

} // namespace kv
