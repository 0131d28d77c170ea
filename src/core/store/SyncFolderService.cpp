#include "core/store/SyncFolderService.h"

#include "core/store/DocumentFile.h"
#include "core/store/DocumentHost.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "core/store/SetIfChanged.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

QString unreadableReason(const ReadDocument& doc)
{
    if (!doc.exists)
        return QStringLiteral("The data file does not exist.");
    if (doc.error)
        return doc.error->description();
    return QStringLiteral("The data file could not be read completely: %1.").arg(doc.faults.describe());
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
        const ReadDocument doc = ReadDocument::read(target);
        if (!doc.clean()) {
            m_document.setLastError(kSetPrefix + unreadableReason(doc));
            emit operationFinished();
            return;
        }
        // Refused rather than connected: the data file stays where every change is saved.
        if (const std::optional<QString> why = whyNotWritable(path, target)) {
            m_document.setLastError(kSetPrefix + *why);
            emit operationFinished();
            return;
        }
        // Pending edits belong to the old location: they go there first (saves run in order).
        m_saves.writePending();
        m_defaults.setSyncDir(path);
        m_saves.adopt(*doc.data, target, doc.stamp);
        setStatus(QStringLiteral("Connected to existing data in ") + name + QStringLiteral("."));
        emit operationFinished();
        return;
    }

    m_saves.writePending();
    setBusy(true);
    m_saves.pause();
    std::shared_ptr<DocumentFile> file = m_saves.file();
    const AppData snapshot = m_document.data();
    QtConcurrent::run(m_saves.pool(), [file, target, snapshot]() -> std::optional<Error> {
        const Status written = file->writeFresh(target, SaveQueue::unshared(snapshot));
        if (!written)
            return written.error();
        return std::nullopt;
    }).then(this, [this, path, name](const std::optional<Error>& error) {
        if (error) {
            m_document.setLastError(kSetPrefix + error->description());
        } else {
            m_defaults.setSyncDir(path);
            m_saves.fileMoved(false);
            setStatus(QStringLiteral("Syncing via ") + name +
                      QStringLiteral(". Point your other devices at the same folder."));
        }
        finishMove();
    });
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
    const ReadDocument doc = ReadDocument::read(path);
    if (!doc.clean()) {
        m_document.setLastError(QStringLiteral("Reload failed: ") + unreadableReason(doc));
        // The file no longer holds the document: it is written again, the unreadable one kept aside.
        m_saves.saveNow();
        emit operationFinished();
        return;
    }
    m_saves.adopt(*doc.data, path, doc.stamp);
    setStatus(QStringLiteral("Reloaded from ") +
              (folder() ? QStringLiteral("sync folder") : QStringLiteral("local storage")) + QStringLiteral("."));
    emit operationFinished();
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
    const QString local = m_locations.localDataFile();
    QtConcurrent::run(m_saves.pool(), [file, local]() -> std::optional<Error> {
        const Status copied = file->moveByCopy(local);
        if (!copied)
            return copied.error();
        return std::nullopt;
    }).then(this, [this](const std::optional<Error>& error) {
        if (error) {
            // The synced file stays the data file; the local one is untouched.
            m_document.setLastError(QStringLiteral("Could not disconnect sync folder: ") + error->description());
        } else {
            m_defaults.removeSyncDir();
            m_saves.fileMoved(true);
            setStatus(QStringLiteral("Sync disconnected — using local storage."));
        }
        finishMove();
    });
}

void SyncFolderService::finishMove()
{
    setBusy(false);
    m_saves.resume();
    emit operationFinished();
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
