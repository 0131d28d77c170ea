/*
 * Moves the document between the local data folder and a sync folder, and reloads it from disk.
 * setSyncFolder adopts a readable data.json already in the folder, or else writes the current
 * document there on the thread pool; disconnectSyncFolder copies the synced file back to local
 * storage the same way. Pending edits are saved before a location changes, and
 * m_locationGeneration is increased whenever the location or the adopted document changes. Each
 * public operation ends by emitting syncOperationFinished, the pooled ones through
 * finishSyncOperation, which also clears the busy flag and runs a save deferred by
 * m_saveAfterSync.
 */
#include "core/store/AppStore.h"

#include "core/store/DocumentFile.h"
#include "core/store/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

const QString kSetPrefix = QStringLiteral("Could not set sync folder: ");

// Reasons are checked in order: a missing file, then a read error, then faults from a partial
// read.
QString unreadableReason(const ReadDocument& doc)
{
    if (!doc.exists)
        return QStringLiteral("The data file does not exist.");
    if (doc.error)
        return doc.error->description();
    return QStringLiteral("The data file could not be read completely: %1.").arg(doc.faults.describe());
}

} // namespace

void AppStore::finishSyncOperation()
{
    setSyncBusy(false);
    // Set by disconnectSyncFolder after a failed save, so the new local copy gets the current
    // document once busy is cleared.
    if (m_saveAfterSync) {
        m_saveAfterSync = false;
        saveNow();
    }
    emit syncOperationFinished();
}

void AppStore::adoptDocument(AppData doc, const QString& path, const fileops::FileStamp& stamp)
{
    ++m_locationGeneration;
    std::shared_ptr<DocumentFile> file = m_file;
    // The file's merge base gets a list of its own, so the next edit here copies nothing.
    enqueue([file, path, doc, stamp] { file->adopt(path, unshared(doc), stamp); });

    // The keys live outside the file: keep the ones in memory, and take over any the file still holds.
    const SecretMap inMemory = secretsOf(m_data.settings);
    // found holds the keys the loaded file carries, before the in-memory ones are written over the
    // loaded settings.
    SecretMap found = secretsOf(doc.settings);
    applySecrets(doc.settings, inMemory);
    m_data = std::move(doc);
    // The new list's order is unknown until checked, so the cached flag is dropped.
    m_txInOrder.reset();
    if (!transactionsInOrder())
        sortTx();
    // Only keys the file has set and memory lacks remain: memory with a set and a file with a and
    // b set leave only b.
    for (auto it = found.begin(); it != found.end();) {
        if (it.value().isEmpty() || !inMemory.value(it.key()).isEmpty())
            it = found.erase(it);
        else
            ++it;
    }
    changed();
    migrateSecrets(found);
}

void AppStore::setSyncFolder(const QString& folder)
{
    if (!mayChange()) {
        emit syncOperationFinished();
        return;
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        setLastError(kSetPrefix + QStringLiteral("The folder “%1” does not exist.").arg(folder));
        emit syncOperationFinished();
        return;
    }
    // Canonical paths make a differently spelled or linked path to the local folder match as well.
    if (info.canonicalFilePath() == QFileInfo(m_locations.dataDirectory).canonicalFilePath()) {
        setLastError(kSetPrefix + QStringLiteral("That is the local data folder; choose a folder outside it."));
        emit syncOperationFinished();
        return;
    }
    const QString path = info.absoluteFilePath();
    const QString name = QDir(path).dirName();
    const QString target = QDir(path).filePath(QStringLiteral("data.json"));

    // An existing file in the folder replaces the current document rather than being overwritten
    // by it.
    if (fileops::stamp(target).exists) {
        const ReadDocument doc = ReadDocument::read(target);
        // On an unreadable file nothing has changed yet: location and document both stay as they
        // were.
        if (!doc.clean()) {
            setLastError(kSetPrefix + unreadableReason(doc));
            emit syncOperationFinished();
            return;
        }
        // Pending edits belong to the old location: they go there first (saves run in order).
        if (hasUnsavedChanges() || m_saveTimer.isActive())
            saveNow();
        m_defaults->setSyncDir(path);
        adoptDocument(*doc.data, target, doc.stamp);
        ensureBaseRate();
        setSyncStatus(QStringLiteral("Connected to existing data in ") + name + QStringLiteral("."));
        emit syncOperationFinished();
        return;
    }

    if (hasUnsavedChanges() || m_saveTimer.isActive())
        saveNow();
    setSyncBusy(true);
    std::shared_ptr<DocumentFile> file = m_file;
    // The copy is taken now, so edits made during the write do not reach the new file.
    const AppData snapshot = m_data;
    QtConcurrent::run(m_pool.get(), [file, target, snapshot]() -> std::optional<Error> {
        const Status written = file->writeFresh(target, unshared(snapshot));
        if (!written)
            return written.error();
        return std::nullopt;
    }).then(this, [this, path, name](const std::optional<Error>& error) {
        if (error) {
            setLastError(kSetPrefix + error->description());
        } else {
            m_defaults->setSyncDir(path);
            ++m_locationGeneration;
            setSyncStatus(QStringLiteral("Syncing via ") + name +
                          QStringLiteral(". Point your other devices at the same folder."));
        }
        finishSyncOperation();
    });
}

void AppStore::reloadFromDisk()
{
    if (!mayChange()) {
        emit syncOperationFinished();
        return;
    }
    // A save still running also defers the reload, not only edits waiting to be saved.
    if (hasUnsavedChanges() || m_saveTimer.isActive() || isSaving()) {
        // Write pending edits first (merged with the disk version), then read the result.
        if (hasUnsavedChanges() || m_saveTimer.isActive())
            saveNow();
        // The empty pool task only defers; the retry checks again, so the reload waits until no
        // save is pending or running.
        QtConcurrent::run(m_pool.get(), [] {}).then(this, [this] { reloadFromDisk(); });
        return;
    }
    doReload();
}

void AppStore::doReload()
{
    const QString path = dataFilePath();
    const ReadDocument doc = ReadDocument::read(path);
    // A failed read keeps the in-memory document, but still makes sure the base currency has its
    // rate.
    if (!doc.clean()) {
        setLastError(QStringLiteral("Reload failed: ") + unreadableReason(doc));
        ensureBaseRate();
        emit syncOperationFinished();
        return;
    }
    adoptDocument(*doc.data, path, doc.stamp);
    ensureBaseRate();
    setSyncStatus(QStringLiteral("Reloaded from ") +
                  (syncDirectory() ? QStringLiteral("sync folder") : QStringLiteral("local storage")) +
                  QStringLiteral("."));
    emit syncOperationFinished();
}

void AppStore::disconnectSyncFolder()
{
    if (!syncDirectory() || !mayChange()) {
        emit syncOperationFinished();
        return;
    }
    saveNow(); // the synced file gets the current document first
    setSyncBusy(true);
    // The local folder is created first so the copy has somewhere to go.
    fileops::ensureDir(m_locations.dataDirectory);
    std::shared_ptr<DocumentFile> file = m_file;
    const QString local = m_locations.localDataFile();
    QtConcurrent::run(m_pool.get(), [file, local]() -> std::optional<Error> {
        const Status copied = file->moveByCopy(local);
        if (!copied)
            return copied.error();
        return std::nullopt;
    }).then(this, [this](const std::optional<Error>& error) {
        if (error) {
            // The synced file stays the data file; the local one is untouched.
            setLastError(QStringLiteral("Could not disconnect sync folder: ") + error->description());
        } else {
            m_defaults->removeSyncDir();
            ++m_locationGeneration;
            setSyncStatus(QStringLiteral("Sync disconnected — using local storage."));
            if (m_lastSaveFailed)
                m_saveAfterSync = true; // the copy lacks what the failed save could not write
        }
        finishSyncOperation();
    });
}

} // namespace kv
