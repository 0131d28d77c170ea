#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace kv::fileops {

// Identity of a file's current content as far as the file system tells: every writer replaces
// the data file by rename, so a new inode or a changed size or time means someone else wrote it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp(const QString& path);

// Creates the folder and missing parents with mode 0700. True when it exists afterwards.
bool ensureDir(const QString& path);

Result<QByteArray> readAll(const QString& path);

// Writes into a temporary file beside `path`, syncs it and renames it over `path`, so a reader
// sees either the old or the new content whole. The file gets mode 0600.
Status writeAtomically(const QString& path, const QByteArray& bytes);

// Copies `from` to `to` by the same temporary-file-and-rename route; `to` is never removed first.
Status copyAtomically(const QString& from, const QString& to);

// Test seam: when set, every atomic write asks it first; a returned text makes that write fail
// with that text after the temporary file was partly written (as a full disk would).
using WriteFault = std::function<std::optional<QString>(const QString& targetPath)>;
void setWriteFaultForTesting(WriteFault fault);

} // namespace kv::fileops
