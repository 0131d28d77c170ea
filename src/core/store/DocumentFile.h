#pragma once

#include "core/model/AppData.h"
#include "core/model/DecodeFaults.h"
#include "core/model/Result.h"
#include "core/store/DerivedInBulk.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"
#include "core/store/TemporarySweep.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace kv {

// The lastError line after a faulty data file's bytes were kept aside: what could not be read, and
// where the original is.
QString keptAsideMessage(const QString& keptAside, const DecodeFaults& faults);

// Why reading, decoding or merging the data file threw: in practice an allocation that failed, with
// a file far larger than the memory left. Such a failure ends the work like any other fault of the
// file, with this reason, never the program or the state that waits for the work.
QString thrownReason(const std::exception& thrown);

// What the store hands to a save: a snapshot and where it goes.
struct SaveRequest
{
    quint64 revision = 0;
    AppData snapshot; // secrets are blanked before anything is written
    QString dataFile;
    QString backupsDir;
    QDate today;
    QDateTime now;
    bool createFolder = false; // true for the local data folder; a sync folder is never created
    bool backups = true;       // .bak and the day's copy
    bool scrubSecrets = false; // the file on disk may still hold keys: keep them out of .bak and the copies
    // Keys the secret store refused to hold: they stay in the data file, or they would be lost when
    // the program ends.
    SecretMap keepSecrets;
    // Transactions re-categorised in bulk since the last save: a deletion on disk wins over them.
    DerivedInBulk derivedInBulk;
};

struct SaveOutcome
{
    quint64 revision = 0;
    quint64 job = 0;
    std::optional<Error> error;
    // Set when changes made on disk by another writer were merged in: the document now on disk
    // (secrets blank). The store adopts it when its data did not change meanwhile.
    std::optional<AppData> merged;
    bool mergedInOrder = false; // its transactions are newest first (checked here, off the GUI thread)
    // Secrets found in the disk version (a file written by an older program); moved to the keyring.
    SecretMap foundSecrets;
    // data.json.unreadable-… made before overwriting a file that did not decode cleanly.
    QString keptAside;
    DecodeFaults keptAsideFaults;
    bool scrubbed = false; // .bak and the daily copies were rewritten without keys
    qint64 bytes = 0;      // the size of the file written
};

// The data file read and decoded, with nothing kept aside and no state touched.
struct ReadDocument
{
    bool exists = false;
    fileops::FileStamp stamp;
    QByteArray bytes;
    std::optional<Error> error; // unreadable, or not JSON / not an object
    std::optional<AppData> data;
    DecodeFaults faults;

    bool clean() const { return data && faults.isEmpty(); }
    // Refused for its size (DataFile::maxFileBytes()): not read at all.
    bool tooLarge() const;
    // Why the file is not a data file read whole (unreadable, not decoded, or decoded with faults);
    // none when it is, or when nothing was there.
    std::optional<QString> whyNotClean() const;
    static ReadDocument read(const QString& path);
};

struct LoadOutcome
{
    // A load that threw: the file counts as existing and unreadable, so nothing replaces it unread.
    static LoadOutcome failed(Error error);

    bool exists = false;
    std::optional<Error> error;  // the file exists but could not be read or decoded
    std::optional<AppData> data; // secrets as found in the file
    DecodeFaults faults;         // also set when the file did not decode at all
    QString keptAside;
    std::optional<Error> keepAsideError;
    qint64 layoutBytes = -1; // the document's size in this program's layout, where known (AppStore)
};

// The data file as the store sees it between saves: the last version it read or wrote there (the
// base of the three-way merge) and the file's stamp at that moment. Used from one thread at a time:
// the store's constructor, then only the store's serial save queue.
//
// A data file that is a symbolic link stays one: writes go to the file at the end of its links (the
// temporary copy beside that file, so the rename stays on its file system), while .bak, the copies of
// unreadable versions and the dated copies stay beside the data file's own path. A link that leads to
// no file is a data file not yet written: the file is made at the link's end when that folder exists.
// A data file marked read-only is never replaced; the save fails and the store keeps its changes.
class DocumentFile
{
public:
    static constexpr std::chrono::milliseconds kLockWait{10000};

    // `lockFile` is the lock both programs take around every check-and-write of a data file. It lives
    // in the local data folder even when the data file is in a sync folder, so a lock never travels to
    // another machine through the sync service.
    explicit DocumentFile(QString lockFile)
        : m_lockFile(std::move(lockFile))
    {
    }

    // Reads and decodes `path`; keeps a faulty file's bytes aside (see keepAside) and makes the
    // decoded version the base for later saves to `path`. A file past DataFile::kMaxFileBytes is not
    // read, and like any file that could not be read no save replaces it until it reads.
    LoadOutcome load(const QString& path, const QDateTime& now);
    // After the store read `doc` from `path` (stamp as read) or wrote it there itself.
    void adopt(const QString& path, const AppData& doc, const fileops::FileStamp& stamp);
    // Writes `doc` as a new data file at `path` (no .bak, no dated copy) and makes it the base.
    Status writeFresh(const QString& path, const AppData& doc);
    // Copies the data file `from` (where it is now) to `to` and makes `to` the data file, its base
    // unchanged. Refused while a file is at `to` that this program does not read whole (too large,
    // unreadable, not decoded, not a regular file), and while one is there and `from` was not read
    // here and does not read whole now: neither takes the other's place.
    Status moveByCopy(const QString& from, const QString& to);
    QString path() const { return m_path; }
    // The version the next merge takes as the one both sides shared: what the data file held when
    // this last read or wrote it (secrets blank); null when nothing is known of it (not read).
    const AppData* mergeBase() { return base(); }
    SaveOutcome save(const SaveRequest& request);
    // The store took over the merged document of save `job`: it is the new common version.
    void absorbed(quint64 job);
    // The store did not take in what was read (the load failed on the way): nothing is known of the
    // file, which counts as not read for `why`.
    void forget(const QString& why);
    // At the start, before the data file at `dataFile` is read: removes the temporary copies an
    // earlier run killed in the middle of a write left of the store's own files (TemporarySweep).
    void clearLeftovers(const QString& dataFile, const QString& backupsDir, bool ownsLocalFolder);

    // Copies `bytes` to "<data file>.unreadable-yyyyMMdd-HHmmss" beside `dataFile`.
    static Result<QString> keepAside(const QString& dataFile, const QByteArray& bytes, const QDateTime& now);
    static QString lockFileIn(const QString& localDataDirectory)
    {
        return localDataDirectory + QStringLiteral("/data.json.lock");
    }
    QString lockFile() const { return m_lockFile; }
    // How long a save waits for the shared lock before it fails (tests shorten it).
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }
    // Test seam: runs on the reading thread just before the data file's bytes are decoded (the load,
    // ReadDocument::read and a save's read of the file on disk); it may throw, as an allocation
    // failure would. Null removes it.
    static void setDecodeProbeForTesting(std::function<void()> probe);

private:
    LoadOutcome loadFile(const QString& path, const QDateTime& now);
    void saveFile(const SaveRequest& request, SaveOutcome& out);
    // A data file that could not be read (too large, unreadable, a read that threw) is perhaps all
    // the user has: no later write replaces it, moves over it or copies over it, wherever the data
    // file has moved since, until it has been read (or its bytes kept aside).
    void refuse(const QString& path, const QString& reason);
    void readAgain(const QString& path);
    // Why the existing file at `path` was not read; none when it was, or nothing is there.
    std::optional<QString> refusedAt(const QString& path) const;
    // Why the existing file at `path` may not be replaced by a copy: it was refused here, or its
    // bytes do not read whole now.
    std::optional<QString> whyNotReplaceable(const QString& path) const;
    // Why the data file `from` may not be copied over another: it was refused here, or it is not
    // the version read or written here and its bytes do not read whole.
    std::optional<QString> whyNotCopied(const QString& from) const;
    // What moveByCopy found of both files, and why it must not copy, if it must not.
    struct CopyCheck
    {
        fileops::FileStamp from;
        fileops::FileStamp to;
        std::optional<Error> refusal;
    };
    CopyCheck checkCopy(const QString& from, const QString& to) const;

    QString m_lockFile;
    std::chrono::milliseconds m_lockWait = kLockWait;
    TemporarySweep m_sweep;
    QString m_path;
    // The base as decoded (secrets blank), or as read: a loaded file's bytes are decoded again only
    // when a merge needs them, so the loaded document shares its lists with nothing and no second
    // copy of it is kept.
    const AppData* base();
    std::optional<AppData> m_base;
    QByteArray m_baseBytes;
    std::optional<fileops::FileStamp> m_stamp;          // absent: the disk version must be read and merged
    std::optional<fileops::FileStamp> m_keptAsideStamp; // the loaded version, kept aside as unreadable
    QHash<QString, QString> m_refused;                  // absolute path → why it was not read
    quint64 m_jobs = 0;
    std::optional<AppData> m_pendingMerged; // merged document of job m_jobs, until absorbed
    fileops::FileStamp m_pendingStamp;
};

} // namespace kv
