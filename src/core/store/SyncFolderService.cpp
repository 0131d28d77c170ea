#include "core/store/SyncFolderService.h"

#include "core/model/WorkerTask.h"
#include "core/store/DocumentFile.h"
#include "core/store/DocumentHost.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "core/store/SetIfChanged.h"
#include "core/store/TransactionOrder.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace kv {

namespace {

const QString kSetPrefix = QStringLiteral("Could not set sync folder: ");

// Why the data file in `folder` could not be replaced by a save, if it could not: connected, every
// save there would fail while the document lived only in memory.
std::optional<QString> whyNotWritable(const QString& folder, const QString& target)
{
    const QString name = QDir(folder).dirName();
    const Result<QString> end = fileops::followLinks(target);
    if (!end)
        return end.error().description();
    if (fileops::isMarkedReadOnly(end.value()))
        return QStringLiteral("The data file in “%1” is read-only, so no change could be saved to it. Make it "
                              "writable, then choose the folder again.")
            .arg(name);
    if (const Status writable = fileops::canWriteBeside(end.value()); !writable)
        return QStringLiteral("The folder “%1” cannot be written (%2), so no change could be saved to it.")
            .arg(name, writable.error().description());
    return std::nullopt;
}

// What connecting to a folder that already holds a data file found there.
struct FolderRead
{
    ReadDocument doc;
    std::optional<QString> notWritable;
};

std::function<void()>& syncReadProbe()
{
    static std::function<void()> probe;
    return probe;
}

QString unreadableReason(const ReadDocument& doc)
{
    if (!doc.exists)
        return QStringLiteral("The data file does not exist.");
    return doc.whyNotClean().value_or(QString());
}

// A read whose worker failed, told as a data file that could not be read.
ReadDocument failedRead(const Error& error)
{
    ReadDocument doc;
    doc.exists = true;
    doc.error = error;
    return doc;
}

} // namespace

SyncFolderService::SyncFolderService(DocumentHost& document, SaveQueue& saves, StoreLocations locations,
                                     UserDefaults& defaults)
    : m_document(document)
    , m_saves(saves)
    , m_locations(std::move(locations))
    , m_defaults(defaults)
{
}

std::optional<QString> SyncFolderService::folder() const
{
    const QString dir = m_defaults.syncDir();
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

void SyncFolderService::setFolder(const QString& folder)
{
    if (m_document.isLoading()) {
        emit operationFinished();
        return;
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        m_document.setLastError(kSetPrefix + QStringLiteral("The folder “%1” does not exist.").arg(folder));
        emit operationFinished();
        return;
    }
    if (info.canonicalFilePath() == QFileInfo(m_locations.dataDirectory).canonicalFilePath()) {
        m_document.setLastError(kSetPrefix +
                                QStringLiteral("That is the local data folder; choose a folder outside it."));
        emit operationFinished();
        return;
    }
    const QString path = info.absoluteFilePath();
    const QString name = QDir(path).dirName();
    const QString target = QDir(path).filePath(QStringLiteral("data.json"));

    if (fileops::stamp(target).exists) {
        // A data file of 100,000 transactions takes longer to read and decode than the window may
        // wait: it is read on the save queue's thread, after any save still under way there.
        setBusy(true);
        const auto connectTo = [this, path, name, target](const FolderRead& found) {
            setBusy(false);
            if (!found.doc.clean()) {
                m_document.setLastError(kSetPrefix + unreadableReason(found.doc));
                emit operationFinished();
                return;
            }
            // Refused rather than connected: the data file stays where every change is saved.
            if (found.notWritable) {
                m_document.setLastError(kSetPrefix + *found.notWritable);
                emit operationFinished();
                return;
            }
            if (m_saves.cannotSaveHere()) {
                // Edits the old location could not take (its file was not read, or refused the last
                // save) would be dropped by taking the folder's document as it is: the next save merges
                // them into it instead.
                m_defaults.setSyncDir(path);
                m_saves.fileMoved(false);
                m_saves.saveNow();
            } else {
                // Pending edits belong to the old location: they go there first (saves run in order).
                m_saves.writePending();
                m_defaults.setSyncDir(path);
                m_saves.adopt(*found.doc.data, target, found.doc.stamp);
            }
            setStatus(QStringLiteral("Connected to existing data in ") + name + QStringLiteral("."));
            emit operationFinished();
        };
        WorkerTask::start<FolderRead>(
            m_saves.pool(), this,
            [path, target, probe = syncReadProbe()](const WorkerTask::CancelCheck&) {
                if (probe)
                    probe();
                FolderRead found{ReadDocument::read(target), std::nullopt};
                if (found.doc.clean())
                    found.notWritable = whyNotWritable(path, target);
                return found;
            },
            connectTo,
            [connectTo](const Error& error) {
                connectTo(FolderRead{failedRead(error), std::nullopt});
            });
        return;
    }

    m_saves.writePending();
    setBusy(true);
    m_saves.pause();
    std::shared_ptr<DocumentFile> file = m_saves.file();
    const AppData snapshot = m_document.data();
    const auto moved = [this, path, name](const std::optional<Error>& error) {
        if (error) {
            m_document.setLastError(kSetPrefix + error->description());
        } else {
            m_defaults.setSyncDir(path);
            m_saves.fileMoved(false);
            setStatus(QStringLiteral("Syncing via ") + name +
                      QStringLiteral(". Point your other devices at the same folder."));
        }
        finishMove();
    };
    WorkerTask::start<std::optional<Error>>(
        m_saves.pool(), this,
        [file, target, snapshot](const WorkerTask::CancelCheck&) -> std::optional<Error> {
            const Status written = file->writeFresh(target, SaveQueue::unshared(snapshot));
            if (!written)
                return written.error();
            return std::nullopt;
        },
        moved, moved);
}

void SyncFolderService::reloadFromDisk()
{
    if (m_document.isLoading()) {
        emit operationFinished();
        return;
    }
    if (m_saves.hasUnsavedChanges() || m_saves.isSaving() || m_saves.isScheduled()) {
        // Write pending edits first (merged with the disk version), then read the result.
        m_saves.writePending();
        m_saves.afterQueuedSaves(this, [this] { reloadFromDisk(); });
        return;
    }
    reload();
}

void SyncFolderService::reload()
{
    const QString path = m_saves.dataFilePath();
    const quint64 revision = m_document.revision();
    // Read off the GUI thread, like a folder's data file when it is chosen.
    setBusy(true);
    // What the file read changes against the document as it is now, worked out beside the read:
    // the screens and the figures then follow those records instead of starting over on the GUI
    // thread. Handed over in holders, so the worker keeps no share of the store's list.
    auto before = std::make_shared<AppData>(m_document.data());
    auto change = std::make_shared<std::optional<DocumentChange>>();
    const auto reloaded = [this, path, revision, change](const ReadDocument& doc) {
        setBusy(false);
        // Edited while the file was read: those edits are saved first, merged with the disk, and
        // the file read again, so that none of them is lost.
        if (m_document.revision() != revision || m_saves.dataFilePath() != path) {
            reloadFromDisk();
            return;
        }
        if (!doc.clean()) {
            m_document.setLastError(QStringLiteral("Reload failed: ") + unreadableReason(doc));
            // The file no longer holds the document: it is written again, the unreadable one kept
            // aside. One too large to read may hold all the user has: it stays as it is.
            if (!doc.tooLarge())
                m_saves.saveNow();
            emit operationFinished();
            return;
        }
        m_saves.adopt(*doc.data, path, doc.stamp, *change);
        setStatus(QStringLiteral("Reloaded from ") +
                  (folder() ? QStringLiteral("sync folder") : QStringLiteral("local storage")) + QStringLiteral("."));
        emit operationFinished();
    };
    WorkerTask::start<ReadDocument>(
        m_saves.pool(), this,
        [path, probe = syncReadProbe(), before, change](const WorkerTask::CancelCheck&) {
            // A list of its own first, so an edit on the GUI thread meanwhile copies nothing.
            const AppData was = SaveQueue::unshared(std::exchange(*before, AppData()));
            if (probe)
                probe();
            ReadDocument doc = ReadDocument::read(path);
            if (doc.clean()) {
                // Newest first, as a load puts it, before it is compared.
                if (!txorder::isInOrder(doc.data->transactions))
                    txorder::sort(doc.data->transactions);
                *change = DocumentChange::between(was, *doc.data);
            }
            return doc;
        },
        reloaded, [reloaded](const Error& error) { reloaded(failedRead(error)); });
}

void SyncFolderService::disconnect()
{
    if (!folder() || m_document.isLoading()) {
        emit operationFinished();
        return;
    }
    m_saves.saveNow(); // the synced file gets the current document first
    setBusy(true);
    m_saves.pause();
    fileops::ensureDir(m_locations.dataDirectory);
    std::shared_ptr<DocumentFile> file = m_saves.file();
    const QString synced = m_saves.dataFilePath();
    const QString local = m_locations.localDataFile();
    const auto moved = [this](const std::optional<Error>& error) {
        if (error) {
            // The synced file stays the data file; the local one is untouched.
            m_document.setLastError(QStringLiteral("Could not disconnect sync folder: ") + error->description());
        } else {
            m_defaults.removeSyncDir();
            m_saves.fileMoved(true);
            setStatus(QStringLiteral("Sync disconnected — using local storage."));
        }
        finishMove();
    };
    WorkerTask::start<std::optional<Error>>(
        m_saves.pool(), this,
        [file, synced, local](const WorkerTask::CancelCheck&) -> std::optional<Error> {
            const Status copied = file->moveByCopy(synced, local);
            if (!copied)
                return copied.error();
            return std::nullopt;
        },
        moved, moved);
}

void SyncFolderService::finishMove()
{
    setBusy(false);
    m_saves.resume();
    emit operationFinished();
}

void SyncFolderService::setReadProbeForTesting(std::function<void()> probe)
{
    syncReadProbe() = std::move(probe);
}

void SyncFolderService::setBusy(bool value)
{
    setIfChanged(m_busy, value, this, &SyncFolderService::busyChanged);
}

void SyncFolderService::setStatus(const std::optional<QString>& value)
{
    setIfChanged(m_status, value, this, &SyncFolderService::statusChanged);
}

} // namespace kv
