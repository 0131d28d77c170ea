#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

class QFile;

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

// The whole file; anything but a regular file (a FIFO, a device) is refused without waiting on it.
Result<QByteArray> readAll(const QString& path);
// The same, for a file that may be far too large to hold: one of more than `maxBytes` is refused
// from its size before anything is read, and one that grows past it while it is read stops there;
// both fail with tooLargeCode and the size found in `sizeOut` (if given).
Result<QByteArray> readAll(const QString& path, qint64 maxBytes, qint64* sizeOut = nullptr);

// The file a write to `path` has to replace: `path` itself, or, when `path` is a symbolic link (or a
// chain of them), the file at its end, which need not exist yet. Replacing the link itself would cut
// it off from its target, where other programs keep reading and writing. Fails on a loop of links.
Result<QString> followLinks(const QString& path);

// True when the existing file at `path` (links followed) is marked read-only for this user: no write
// permission for a normal user; for root, which may write anything, no write bit at all. Such a file
// must not be replaced by rename either.
bool isMarkedReadOnly(const QString& path);

// Writes into a temporary file beside `path`, syncs it and renames it over `path`, so a reader
// sees either the old or the new content whole. The file gets mode 0600. `path` itself is replaced:
// callers that must keep a link resolve it first (followLinks).
Status writeAtomically(const QString& path, const QByteArray& bytes);
// The same, asking `cancelled` once the temporary file is durable, just before the rename: a write
// cancelled by then removes its temporary file, leaves `path` as it was and fails as isCancelled says.
Status writeAtomically(const QString& path, const QByteArray& bytes, const std::function<bool()>& cancelled);

// The file name a temporary copy made by writeAtomically was meant for, when `name` is exactly such
// a copy's name (".<file name>.tmp-<random base-36 digits>"); nothing for every other name.
std::optional<QString> temporaryCopyTarget(const QString& name);

// Removes from `folder` the temporary copies writeAtomically left behind for the file names that
// `isOwnFile` accepts (a write cut short by kill -9 or a power cut leaves them): only regular files
// of this user last written more than `minAge` ago, so a write still running is never disturbed
// (a `minAge` of zero: whatever their age, for folders no other writer uses). Returns how many were
// removed.
int removeStaleTemporaryCopies(const QString& folder, const std::function<bool(const QString&)>& isOwnFile,
                               std::chrono::seconds minAge);

// Whether writeAtomically could replace `path`: a temporary copy is made beside it and removed at
// once, so a read-only folder, mount or share fails here as a save there would. The error's
// description is the system's reason alone ("Permission denied").
Status canWriteBeside(const QString& path);

// Makes a write past the process's file-size limit (ulimit -f, RLIMIT_FSIZE) fail with EFBIG, as a
// full disk fails with ENOSPC: by default the kernel ends the whole program with SIGXFSZ halfway
// through the temporary file, taking every unsaved change with it and leaving the file behind.
// Process-wide; idempotent.
void failWritesPastTheFileSizeLimit();

// Copies `from` to `to` by the same temporary-file-and-rename route; `to` is never removed first.
// `from` must be a regular file, as for readAll.
Status copyAtomically(const QString& from, const QString& to);

// What stops a copy of a file someone chose: more than `maxBytes` (negative: no bound), which
// fails with tooLargeCode, also for a file that grows while it is copied; and `cancelled`, asked
// before each piece and once more just before the rename, which fails with cancelledCode.
struct CopyBounds
{
    qint64 maxBytes = -1;
    std::function<bool()> cancelled;
};
inline constexpr int tooLargeCode = 27;   // EFBIG
inline constexpr int cancelledCode = 125; // ECANCELED
// True for the failure of a copy its caller cancelled.
bool isCancelled(const Error& error);

// Copies the rest of the open `source` (from where it stands) to `to` like copyAtomically, within
// `bounds`. Every failure, a cancel included, removes the temporary file and leaves `to` as it was.
Status copyAtomically(QFile& source, const QString& to, const CopyBounds& bounds);

// Test seam: when set, every atomic write asks it first; a returned text makes that write fail
// with that text after the temporary file was partly written (as a full disk would).
using WriteFault = std::function<std::optional<QString>(const QString& targetPath)>;
void setWriteFaultForTesting(WriteFault fault);

} // namespace kv::fileops
