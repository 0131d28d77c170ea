#include "core/store/DocumentFile.h"

#include "core/model/DataFile.h"
#include "core/store/DailyBackups.h"
#include "core/store/DamagedMerge.h"
#include "core/store/DataFileLock.h"
#include "core/store/DocumentMerge.h"
#include "core/store/TransactionOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <new>

namespace kv {

namespace {

Error fileError(const QString& message)
{
    return Error{QStringLiteral("DataFile"), 1, message};
}

QString missingFolder(const QString& folder)
{
    return QStringLiteral("The folder “%1” does not exist.").arg(folder);
}

// The file a write of the data file at `path` replaces (the end of its links), checked under the
// lock, since a link may have been pointed elsewhere or the file marked read-only meanwhile.
Result<QString> replaceableTarget(const QString& path)
{
    auto target = fileops::followLinks(path);
    if (!target)
        return fileError(target.error().description());
    const QString folder = QFileInfo(target.value()).absolutePath();
    if (!QFileInfo(folder).isDir())
        return fileError(missingFolder(folder));
    if (fileops::isMarkedReadOnly(target.value()))
        return fileError(QStringLiteral("The data file is read-only. Make it writable to save your changes."));
    return target;
}

std::function<void()>& decodeProbe()
{
    static std::function<void()> probe;
    return probe;
}

Result<DecodedDocument> decodeBytes(QByteArrayView bytes)
{
    if (const std::function<void()>& probe = decodeProbe())
        probe();
    return DataFile::decode(bytes);
}

// The data file's bytes; one past the bound is refused from its size, before it is read.
Result<QByteArray> readDataFile(const QString& path)
{
    qint64 size = 0;
    auto bytes = fileops::readAll(path, DataFile::maxFileBytes(), &size);
    if (!bytes && size > DataFile::maxFileBytes())
        return DataFile::tooLarge(size);
    return bytes;
}

// What a merge brought in from the other side (QuorbMCP appends at the end of the list), and what it
// moved to another day, goes where the newest-first order wants it, and every other transaction
// keeps its place: the store takes the merged list as it is, and the change it announces names
// only those (a whole sort made every row count as changed). The same order as sorting all of it.
void placeArrivalsInOrder(TransactionList& merged, const TransactionList& mine)
{
    if (txorder::isInOrder(merged))
        return;
    QHash<QUuid, QDateTime> dates;
    dates.reserve(mine.size());
    for (const Transaction& tx : mine)
        dates.insert(tx.id, tx.date);
    QSet<QUuid> moved;
    for (const Transaction& tx : std::as_const(merged)) {
        const auto was = dates.constFind(tx.id);
        if (was == dates.cend() || *was != tx.date)
            moved.insert(tx.id);
    }
    txorder::sortMoved(merged, moved); // a list of mine out of order stays so; the store sorts it
}

bool isTooLarge(const Error& error)
{
    return error.domain == QLatin1String("DataFile") && error.code == DataFile::TooLarge;
}

SecretMap nonEmptySecrets(const AppSettings& settings)
{
    SecretMap out = secretsOf(settings);
    for (auto it = out.begin(); it != out.end();) {
        if (it.value().isEmpty())
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

} // namespace

QString thrownReason(const std::exception& thrown)
{
    if (dynamic_cast<const std::bad_alloc*>(&thrown))
        return QStringLiteral("there was not enough memory");
    return QStringLiteral("it failed unexpectedly: %1").arg(QString::fromLocal8Bit(thrown.what()));
}

LoadOutcome LoadOutcome::failed(Error error)
{
    LoadOutcome out;
    out.exists = true;
    out.error = std::move(error);
    return out;
}

void DocumentFile::setDecodeProbeForTesting(std::function<void()> probe)
{
    decodeProbe() = std::move(probe);
}

QString keptAsideMessage(const QString& keptAside, const DecodeFaults& faults)
{
    QString text;
    if (faults.isEmpty())
        text = QStringLiteral("The data file could not be read");
    else if (faults.faults().first().kind == DecodeFaults::Kind::NotDecoded)
        text = faults.describe();
    else
        text = QStringLiteral("The data file could not be read completely: ") + faults.describe();
    return text + QStringLiteral(". Its previous contents were kept as %1.").arg(QFileInfo(keptAside).fileName());
}

Result<QString> DocumentFile::keepAside(const QString& dataFile, const QByteArray& bytes, const QDateTime& now)
{
    const QString stem =
        dataFile + QStringLiteral(".unreadable-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    const Status written = fileops::writeAtomically(target, bytes);
    if (!written)
        return written.error();
    return target;
}

LoadOutcome DocumentFile::load(const QString& path, const QDateTime& now)
{
    try {
        return loadFile(path, now);
    } catch (const std::exception& thrown) {
        // Nothing is known of the file: a save reads it again before anything replaces it.
        m_base.reset();
        m_baseBytes.clear();
        m_stamp.reset();
        m_pendingMerged.reset();
        refuse(path, thrownReason(thrown));
        return LoadOutcome::failed(fileError(thrownReason(thrown)));
    }
}

void DocumentFile::refuse(const QString& path, const QString& reason)
{
    m_refused.insert(QFileInfo(path).absoluteFilePath(), reason);
}

void DocumentFile::readAgain(const QString& path)
{
    m_refused.remove(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> DocumentFile::refusedAt(const QString& path) const
{
    const QFileInfo at(path);
    if (!at.exists())
        return std::nullopt; // nothing there to keep
    const QString canonical = at.canonicalFilePath();
    for (auto it = m_refused.cbegin(); it != m_refused.cend(); ++it) {
        if (it.key() == at.absoluteFilePath() || QFileInfo(it.key()).canonicalFilePath() == canonical)
            return it.value();
    }
    return std::nullopt;
}

LoadOutcome DocumentFile::loadFile(const QString& path, const QDateTime& now)
{
    LoadOutcome out;
    m_path = path;
    m_base.reset();
    m_baseBytes.clear();
    m_stamp.reset();
    m_pendingMerged.reset();
    m_keptAsideStamp.reset();
    readAgain(path);

    const fileops::FileStamp st = fileops::stamp(path);
    if (!st.exists) {
        m_base = AppData();
        m_stamp = st;
        return out;
    }
    out.exists = true;
    auto bytes = readDataFile(path);
    if (!bytes) {
        out.error = bytes.error();
        refuse(path, bytes.error().description());
        return out; // no stamp: a save must read it again and keep it before replacing it
    }
    auto decoded = decodeBytes(bytes.value());
    if (decoded && decoded.value().clean()) {
        out.data = std::move(decoded.value().data);
        m_baseBytes = bytes.value();
        m_stamp = st;
        return out;
    }
    if (!decoded) {
        out.error = decoded.error();
        out.faults = DecodeFaults::notDecoded(decoded.error().description());
    } else {
        out.faults = decoded.value().faults;
        out.data = decoded.value().data;
    }
    auto kept = keepAside(path, bytes.value(), now);
    if (!kept) {
        out.keepAsideError = kept.error();
        refuse(path, out.error ? out.error->description() : out.faults.describe());
        return out; // no stamp, so no save replaces the file until its bytes are kept
    }
    out.keptAside = kept.value();
    m_keptAsideStamp = st; // its bytes are kept: no .bak of them as well
    AppData base = out.data.value_or(AppData());
    blankSecrets(base.settings);
    m_base = std::move(base);
    m_stamp = st;
    return out;
}

const AppData* DocumentFile::base()
{
    if (!m_base && !m_baseBytes.isEmpty()) {
        // Bytes that decoded cleanly when they were read decode the same again.
        auto decoded = DataFile::decode(m_baseBytes);
        if (decoded) {
            AppData doc = std::move(decoded.value().data);
            blankSecrets(doc.settings);
            m_base = std::move(doc);
        }
        m_baseBytes.clear();
    }
    return m_base ? &*m_base : nullptr;
}

void DocumentFile::adopt(const QString& path, const AppData& doc, const fileops::FileStamp& stamp)
{
    m_path = path;
    readAgain(path);
    AppData base = doc;
    blankSecrets(base.settings);
    m_base = std::move(base);
    m_baseBytes.clear();
    m_stamp = stamp;
    m_pendingMerged.reset();
}

Status DocumentFile::writeFresh(const QString& path, const AppData& doc)
{
    AppData blank = doc;
    blankSecrets(blank.settings);
    auto bytes = DataFile::encode(blank);
    if (!bytes)
        return bytes.error();
    if (bytes.value().size() > DataFile::maxFileBytes())
        return DataFile::tooLargeToWrite(bytes.value().size());
    DataFileLock lock(m_lockFile);
    if (Status locked = lock.acquire(m_lockWait); !locked)
        return locked;
    if (QFile::exists(path))
        return fileError(QStringLiteral("The folder already holds a data file."));
    const auto target = replaceableTarget(path);
    if (!target)
        return target.error();
    Status written = fileops::writeAtomically(target.value(), bytes.value());
    if (!written)
        return written;
    adopt(path, blank, fileops::stamp(path));
    return Done{};
}

Status DocumentFile::moveByCopy(const QString& from, const QString& to)
{
    // Both files are looked at before the lock is taken (reading a large one takes a while, and
    // QuorbMCP waits for the lock meanwhile), and again under it only where one changed since.
    CopyCheck check = checkCopy(from, to);
    DataFileLock lock(m_lockFile);
    if (Status locked = lock.acquire(m_lockWait); !locked)
        return locked;
    const auto target = replaceableTarget(to);
    if (!target)
        return target.error();
    if (fileops::stamp(to) != check.to || fileops::stamp(from) != check.from)
        check = checkCopy(from, to);
    if (check.refusal)
        return *check.refusal;
    Status copied = fileops::copyAtomically(from, target.value());
    if (!copied)
        return copied;
    const bool known = m_path == from && m_stamp && *m_stamp == fileops::stamp(from);
    // A copy of a file that was not read is not read either.
    if (const std::optional<QString> why = refusedAt(from))
        refuse(to, *why);
    m_path = to;
    // The copy holds what the old file held; if that was known, so is the copy.
    if (known)
        m_stamp = fileops::stamp(to);
    else
        m_stamp.reset();
    return Done{};
}

DocumentFile::CopyCheck DocumentFile::checkCopy(const QString& from, const QString& to) const
{
    CopyCheck check;
    check.to = fileops::stamp(to);
    check.from = fileops::stamp(from);
    if (!check.to.exists)
        return check; // nothing there to keep
    // A file that was not read never takes the place of one that can be.
    if (const std::optional<QString> why = whyNotCopied(from)) {
        check.refusal = fileError(QStringLiteral("“%1” was not read (%2), so it was not copied over “%3”.")
                                      .arg(QDir::toNativeSeparators(from), *why, QDir::toNativeSeparators(to)));
        return check;
    }
    // Nor is one replaced that cannot be read here: it is perhaps all the user has.
    if (const std::optional<QString> why = whyNotReplaceable(to)) {
        check.refusal = fileError(QStringLiteral("“%1” was not read (%2), so it was not replaced. Move it out of its "
                                                 "folder, then try again.")
                                      .arg(QDir::toNativeSeparators(to), *why));
    }
    return check;
}

std::optional<QString> DocumentFile::whyNotReplaceable(const QString& path) const
{
    if (std::optional<QString> why = refusedAt(path))
        return why;
    // Perhaps never loaded here (the local file while a sync folder held the data): its bytes tell.
    return ReadDocument::read(path).whyNotClean();
}

std::optional<QString> DocumentFile::whyNotCopied(const QString& from) const
{
    if (std::optional<QString> why = refusedAt(from))
        return why;
    const fileops::FileStamp now = fileops::stamp(from);
    if (!now.exists)
        return std::nullopt; // the copy fails with its own reason
    // As this program read or wrote it, unless that was a version whose bytes were kept aside.
    if (m_path == from && m_stamp && *m_stamp == now && !(m_keptAsideStamp && *m_keptAsideStamp == now))
        return std::nullopt;
    return ReadDocument::read(from).whyNotClean();
}

bool ReadDocument::tooLarge() const
{
    return error && isTooLarge(*error);
}

std::optional<QString> ReadDocument::whyNotClean() const
{
    if (error)
        return error->description();
    if (!faults.isEmpty())
        return QStringLiteral("The data file could not be read completely: %1.").arg(faults.describe());
    return std::nullopt;
}

ReadDocument ReadDocument::read(const QString& path)
{
    ReadDocument out;
    try {
        out.stamp = fileops::stamp(path);
        out.exists = out.stamp.exists;
        if (!out.exists)
            return out;
        auto bytes = readDataFile(path);
        if (!bytes) {
            out.error = bytes.error();
            return out;
        }
        out.bytes = std::move(bytes.value());
        auto decoded = decodeBytes(out.bytes);
        if (!decoded) {
            out.error = decoded.error();
            return out;
        }
        out.data = std::move(decoded.value().data);
        out.faults = decoded.value().faults;
    } catch (const std::exception& thrown) {
        out.bytes.clear();
        out.data.reset();
        out.error = fileError(QStringLiteral("The data file could not be read (%1).").arg(thrownReason(thrown)));
    }
    return out;
}

void DocumentFile::absorbed(quint64 job)
{
    if (job != m_jobs || !m_pendingMerged)
        return;
    m_base = std::move(*m_pendingMerged);
    m_baseBytes.clear();
    m_pendingMerged.reset();
    m_stamp = m_pendingStamp;
}

void DocumentFile::forget(const QString& why)
{
    if (!m_path.isEmpty())
        refuse(m_path, why);
    m_path.clear();
    m_keptAsideStamp.reset();
    m_base.reset();
    m_baseBytes.clear();
    m_stamp.reset();
    m_pendingMerged.reset();
}

void DocumentFile::clearLeftovers(const QString& dataFile, const QString& backupsDir, bool ownsLocalFolder)
{
    const Result<QString> target = fileops::followLinks(dataFile);
    m_sweep.atStart(dataFile, target ? target.value() : dataFile, QFileInfo(m_lockFile).absolutePath(), backupsDir,
                    ownsLocalFolder);
}

SaveOutcome DocumentFile::save(const SaveRequest& request)
{
    SaveOutcome out;
    out.revision = request.revision;
    out.job = ++m_jobs;
    m_pendingMerged.reset();
    try {
        saveFile(request, out);
    } catch (const std::exception& thrown) {
        // Whatever the file holds now, the next save reads and merges it again.
        m_stamp.reset();
        m_pendingMerged.reset();
        out.merged.reset();
        out.error = fileError(QStringLiteral("The data file could not be written (%1).").arg(thrownReason(thrown)));
    }
    return out;
}

void DocumentFile::saveFile(const SaveRequest& request, SaveOutcome& out)
{
    AppData mine = request.snapshot;
    blankSecrets(mine.settings);
    auto bytes = DataFile::encode(mine);
    if (!bytes) {
        out.error = bytes.error();
        return;
    }

    const QString& file = request.dataFile;
    const QString folder = QFileInfo(file).absolutePath();
    if (request.createFolder)
        fileops::ensureDir(folder);
    if (!QFileInfo(folder).isDir()) {
        out.error = fileError(missingFolder(folder));
        return;
    }

    DataFileLock lock(m_lockFile);
    if (const Status locked = lock.acquire(m_lockWait); !locked) {
        out.error = locked.error();
        return;
    }
    const auto target = replaceableTarget(file);
    if (!target) {
        out.error = target.error();
        return;
    }

    const bool samePath = m_path == file;
    const fileops::FileStamp onDisk = fileops::stamp(file);
    const bool diskKnown = samePath && m_stamp && *m_stamp == onDisk;
    AppData written = mine;
    if (onDisk.exists && !diskKnown) {
        auto diskBytes = readDataFile(file);
        if (!diskBytes && isTooLarge(diskBytes.error())) {
            // Perhaps all the user has, only too large to read here: it stays as it is.
            refuse(file, diskBytes.error().description());
            out.error = fileError(diskBytes.error().description() + QStringLiteral(" It was not replaced."));
            return;
        }
        if (!diskBytes) {
            refuse(file, diskBytes.error().description());
            out.error = fileError(QStringLiteral("The data file on disk could not be read: ") +
                                  diskBytes.error().description());
            return;
        }
        auto decoded = decodeBytes(diskBytes.value());
        if (!decoded || !decoded.value().clean()) {
            // Kept before anything replaces them; what the disk version lacks is not read as deletions.
            auto kept = keepAside(file, diskBytes.value(), request.now);
            if (!kept) {
                refuse(file, decoded ? decoded.value().faults.describe() : decoded.error().description());
                out.error = fileError(QStringLiteral("The data file on disk could not be read, and a copy of it "
                                                     "could not be kept: ") +
                                      kept.error().description());
                return;
            }
            out.keptAside = kept.value();
            out.keptAsideFaults =
                decoded ? decoded.value().faults : DecodeFaults::notDecoded(decoded.error().description());
        }
        readAgain(file); // read, or its bytes kept
        if (decoded) {
            AppData theirs = std::move(decoded.value().data);
            out.foundSecrets = nonEmptySecrets(theirs.settings);
            blankSecrets(theirs.settings);
            const AppData* known = samePath ? base() : nullptr;
            const AppData base = known ? *known : AppData();
            if (!decoded.value().clean())
                theirs = withBaseForUnread(std::move(theirs), base, decoded.value().faults);
            auto merged = mergeDocuments(base, mine, theirs, request.derivedInBulk);
            if (!merged) {
                out.error = merged.error();
                return;
            }
            placeArrivalsInOrder(merged.value().transactions, mine.transactions);
            if (!(merged.value() == mine)) {
                written = std::move(merged.value());
                bytes = DataFile::encode(written);
                if (!bytes) {
                    out.error = bytes.error();
                    return;
                }
                out.merged = written;
                out.mergedInOrder = txorder::isInOrder(written.transactions);
            }
        }
    }

    if (!request.keepSecrets.isEmpty()) {
        AppData withKeys = written;
        applySecrets(withKeys.settings, request.keepSecrets);
        bytes = DataFile::encode(withKeys);
        if (!bytes) {
            out.error = bytes.error();
            return;
        }
    }

    // Neither program reads a larger file, so none is written: the changes stay in the program.
    if (bytes.value().size() > DataFile::maxFileBytes()) {
        out.error = DataFile::tooLargeToWrite(bytes.value().size());
        return;
    }
    out.bytes = bytes.value().size();

    // While some keys live only in the data file, older copies keep theirs too.
    const bool scrub = (request.scrubSecrets || !out.foundSecrets.isEmpty()) && request.keepSecrets.isEmpty();
    out.scrubbed = scrub;
    // A version whose bytes were kept aside as unreadable is not kept a second time as .bak.
    const bool keptAlready = !out.keptAside.isEmpty() || (diskKnown && m_keptAsideStamp && *m_keptAsideStamp == onDisk);
    if (request.backups && onDisk.exists && !keptAlready)
        backups::refreshBak(file, scrub);
    const Status status = fileops::writeAtomically(target.value(), bytes.value());
    if (!status) {
        out.error = status.error();
        return;
    }
    m_path = file;
    if (out.merged) {
        // Until the store takes the merged document over, its own lineage is the snapshot.
        m_base = std::move(mine);
        m_baseBytes.clear();
        m_stamp.reset();
        m_pendingMerged = written;
        m_pendingStamp = fileops::stamp(file);
    } else {
        m_base = std::move(written);
        m_baseBytes.clear();
        m_stamp = fileops::stamp(file);
    }
    lock.unlock();

    if (request.backups) {
        backups::rotateDailyBackup(request.backupsDir, bytes.value(), request.today);
        if (scrub)
            backups::scrubSecretsInDailyCopies(request.backupsDir);
    }
    m_sweep.afterSave(file, target.value(), QFileInfo(m_lockFile).absolutePath(), request.backupsDir);
}

} // namespace kv
