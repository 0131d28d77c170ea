#include "core/store/SyncFolderService.h"

#include "core/store/AppStore.h"
#include "core/store/DocumentFile.h"
#include "core/store/FileOps.h"
#include "core/store/RatesService.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

const QString kSetPrefix = QStringLiteral("Could not set sync folder: ");

QString unreadableReason(const ReadDocument& doc)
{
    if (!doc.exists)
        return QStringLiteral("The data file does not exist.");
    if (doc.error)
        return doc.error->description();
    return QStringLiteral("The data file could not be read completely: %1.").arg(doc.faults.describe());
}

} // namespace

SyncFolderService::SyncFolderService(AppStore& store)
    : m_store(store)
{
}

std::optional<QString> SyncFolderService::folder() const
{
    const QString dir = m_store.userDefaults().syncDir();
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

void SyncFolderService::setFolder(const QString& folder)
{
    AppStore& s = m_store;
    if (!s.mayChange()) {
        emit s.syncOperationFinished();
        return;
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        s.setLastError(kSetPrefix + QStringLiteral("The folder “%1” does not exist.").arg(folder));
        emit s.syncOperationFinished();
        return;
    }
    if (info.canonicalFilePath() == QFileInfo(s.m_locations.dataDirectory).canonicalFilePath()) {
        s.setLastError(kSetPrefix + QStringLiteral("That is the local data folder; choose a folder outside it."));
        emit s.syncOperationFinished();
        return;
    }
    const QString path = info.absoluteFilePath();
    const QString name = QDir(path).dirName();
    const QString target = QDir(path).filePath(QStringLiteral("data.json"));

    if (fileops::stamp(target).exists) {
        const ReadDocument doc = ReadDocument::read(target);
        if (!doc.clean()) {
            s.setLastError(kSetPrefix + unreadableReason(doc));
            emit s.syncOperationFinished();
            return;
        }
        // Pending edits belong to the old location: they go there first (saves run in order).
        if (s.hasUnsavedChanges() || s.saveScheduled())
            s.saveNow();
        s.m_defaults->setSyncDir(path);
        s.adoptDocument(*doc.data, target, doc.stamp);
        s.rates().ensureBaseRate();
        s.setSyncStatus(QStringLiteral("Connected to existing data in ") + name + QStringLiteral("."));
        emit s.syncOperationFinished();
        return;
    }

    if (s.hasUnsavedChanges() || s.saveScheduled())
        s.saveNow();
    s.setSyncBusy(true);
    std::shared_ptr<DocumentFile> file = s.m_file;
    const AppData snapshot = s.m_data;
    QtConcurrent::run(s.m_pool.get(), [file, target, snapshot]() -> std::optional<Error> {
        const Status written = file->writeFresh(target, AppStore::unshared(snapshot));
        if (!written)
            return written.error();
        return std::nullopt;
    }).then(&s, [&s, path, name](const std::optional<Error>& error) {
        if (error) {
            s.setLastError(kSetPrefix + error->description());
        } else {
            s.m_defaults->setSyncDir(path);
            ++s.m_locationGeneration;
            s.setSyncStatus(QStringLiteral("Syncing via ") + name +
                            QStringLiteral(". Point your other devices at the same folder."));
        }
        s.finishSyncOperation();
    });
}

void SyncFolderService::reloadFromDisk()
{
    AppStore& s = m_store;
    if (!s.mayChange()) {
        emit s.syncOperationFinished();
        return;
    }
    if (s.hasUnsavedChanges() || s.saveScheduled() || s.isSaving()) {
        // Write pending edits first (merged with the disk version), then read the result.
        if (s.hasUnsavedChanges() || s.saveScheduled())
            s.saveNow();
        QtConcurrent::run(s.m_pool.get(), [] {}).then(&s, [this] { reloadFromDisk(); });
        return;
    }
    reload();
}

void SyncFolderService::reload()
{
    AppStore& s = m_store;
    const QString path = s.dataFilePath();
    const ReadDocument doc = ReadDocument::read(path);
    if (!doc.clean()) {
        s.setLastError(QStringLiteral("Reload failed: ") + unreadableReason(doc));
        s.rates().ensureBaseRate();
        emit s.syncOperationFinished();
        return;
    }
    s.adoptDocument(*doc.data, path, doc.stamp);
    s.rates().ensureBaseRate();
    s.setSyncStatus(QStringLiteral("Reloaded from ") +
                    (folder() ? QStringLiteral("sync folder") : QStringLiteral("local storage")) + QStringLiteral("."));
    emit s.syncOperationFinished();
}

void SyncFolderService::disconnect()
{
    AppStore& s = m_store;
    if (!folder() || !s.mayChange()) {
        emit s.syncOperationFinished();
        return;
    }
    s.saveNow(); // the synced file gets the current document first
    s.setSyncBusy(true);
    fileops::ensureDir(s.m_locations.dataDirectory);
    std::shared_ptr<DocumentFile> file = s.m_file;
    const QString local = s.m_locations.localDataFile();
    QtConcurrent::run(s.m_pool.get(), [file, local]() -> std::optional<Error> {
        const Status copied = file->moveByCopy(local);
        if (!copied)
            return copied.error();
        return std::nullopt;
    }).then(&s, [&s](const std::optional<Error>& error) {
        if (error) {
            // The synced file stays the data file; the local one is untouched.
            s.setLastError(QStringLiteral("Could not disconnect sync folder: ") + error->description());
        } else {
            s.m_defaults->removeSyncDir();
            ++s.m_locationGeneration;
            s.setSyncStatus(QStringLiteral("Sync disconnected — using local storage."));
            if (s.m_lastSaveFailed)
                s.m_saveAfterSync = true; // the copy lacks what the failed save could not write
        }
        s.finishSyncOperation();
    });
}

} // namespace kv
