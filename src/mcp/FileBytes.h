#pragma once

#include "McpResult.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

namespace kv::mcp {

// A whole file read into memory of its own; a large one lands in a block the system may back
// with huge pages (see LargeMemory.h).
class FileBytes
{
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // None when there is no file (also when a folder on the way is missing). A file that exists
    // but cannot be opened or read, or is not a regular file, is a failure naming why; so is one
    // that grows past `maxBytes` (negative: no bound) while it is read.
    static Result<std::optional<FileBytes>> read(const QString& path, qint64 maxBytes = -1);

    QByteArrayView view() const { return QByteArrayView(m_data, qsizetype(m_size)); }

private:
    bool reserve(size_t capacity);
    void release();

    char* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

} // namespace kv::mcp
