#pragma once

#include "core/model/AppData.h"
#include "core/store/DerivedInBulk.h"
#include "core/store/DocumentChange.h"
#include "core/store/DocumentSize.h"
#include "core/store/FileOps.h"
#include "core/store/SaveSchedule.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreLocations.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace kv {

class DocumentFile;
class DocumentHost;
class InstanceLock;
class KeptChangesService;
class QuitSave;
class SecretsService;
struct SaveOutcome;
struct SaveRequest;

// Where a document read or merged from disk goes: the store that owns it.
class DiskDocumentOwner
{
public:
    virtual ~DiskDocumentOwner() = default;
    // Takes `doc` as it is on disk, keeping the keys held in memory, and announces `change`. With
    // `save` a save follows as after any edit; without it the document counts as written already.
    // `inOrder`: its transactions are known to be newest first, so they need not be looked over.
    virtual void takeFromDisk(AppData doc, const DocumentChange& change, bool save, bool inOrder) = 0;

protected:
    DiskDocumentOwner() = default;
    DiskDocumentOwner(const DiskDocumentOwner&) = default;
    DiskDocumentOwner& operator=(const DiskDocumentOwner&) = default;
};

// Writes the document to its data file: debounced, on a worker thread, one save after another in
// the order they were asked for, merging with what another writer put on disk meanwhile. It also
// knows where the data file is, so moving it (the sync folder) goes through here too.
class SaveQueue : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int saveDelayMs = 400;
        bool singleInstance = true; // take instance.lock in the local data folder
    };

    SaveQueue(DocumentHost& document, DiskDocumentOwner& owner, SecretsService& secrets, StoreLocations locations,
              UserDefaults& defaults, Options options, QObject* parent = nullptr);
    ~SaveQueue() override;

    // Re-arms the debounced save after a change.
    void schedule();
    void saveNow();
    // The way out: the last save and the changes kept where the data file did not take them.
    QuitSave& quit() { return *m_quit; }
    // The changes an earlier Quit kept in files of their own, offered back at the start.
    KeptChangesService& keptChanges() { return *m_kept; }
    // Changes were made since the document was last read from or written to a file.
    bool changesInNoFile() const;
    // The document just read in is what its file holds (the start-up steps add nothing the user
    // entered). `refused`: the file was not read, and no save is due for the start-up steps.
    void loaded(bool refused);
    // Changes wait that the data file where it is now did not take: it was not read when loaded,
    // its last save failed, or this copy may not write its folder.
    bool cannotSaveHere() const { return changesInNoFile() && (m_loadRefused || m_lastFailure || !ownsInstance()); }
    // Why the last save failed; none when it was written.
    const std::optional<QString>& lastFailure() const { return m_lastFailure; }
    // The document up to `revision` is in a file, if not the data file (Quit kept it elsewhere).
    void keptUpTo(quint64 revision);
    bool isSaving() const { return m_savesInFlight > 0; }
    // A change waits for its debounced save.
    bool isScheduled() const { return m_schedule.isScheduled(); }
    bool hasUnsavedChanges() const;
    // False when another instance already uses this local data folder.
    bool ownsInstance() const;
    // The one-instance lock (why this store does not own its folder); null without one.
    const InstanceLock* instanceLock() const { return m_instance.get(); }

    QString dataFilePath() const;
    // Created (with missing parents) on every call, so the folder can always be shown.
    QString backupsDir() const;

    // ---- for loading and for moving the data file
    std::shared_ptr<DocumentFile> file() const { return m_file; }
    QThreadPool* pool() const { return m_pool.get(); }
    // Hands pending edits to a save, so they are written where the data file is now.
    void writePending();
    // Runs `then` on `context`'s thread once every save asked for so far has ended.
    void afterQueuedSaves(QObject* context, const std::function<void()>& then);
    // Saves asked for meanwhile wait until resume(), which writes them.
    void pause();
    void resume();
    // The data file now lives elsewhere. `copiedFromDisk`: the new file is a copy of the old one,
    // which lacks what a failed save could not write; the next save writes it.
    void fileMoved(bool copiedFromDisk);
    // Makes `doc`, read from `path` as `stamp`, the document and the base of later merges; keys
    // the file still holds are moved to the secret store. `change`: what `doc` changes against the
    // document as it is, worked out where it was read, its transactions newest first; none: it
    // counts as changed everywhere.
    void adopt(AppData doc, const QString& path, const fileops::FileStamp& stamp,
               const std::optional<DocumentChange>& change = std::nullopt);

    // How large the data file is for the document now, as far as the last read or write tells.
    DocumentSize& size() { return m_size; }
    const DocumentSize& size() const { return m_size; }

    // The transactions of `doc` with these ids were re-categorised in bulk by the change that made
    // `revision`: until a save writes them, a deletion of one of them on disk wins when it merges.
    void markDerivedInBulk(const AppData& doc, const QSet<QUuid>& ids, quint64 revision)
    {
        m_derivedInBulk.mark(doc, ids, revision);
    }
    const DerivedInBulk& derivedInBulk() const { return m_derivedInBulk; }

    // Lets go of a document nothing reads any more on the save thread: freeing a list of 100,000
    // transactions would hold the GUI thread for milliseconds.
    void discard(AppData doc);
    // The same for transaction lists let go of outside a document (a list swapped out, a batch
    // already merged into the one swapped in).
    void discardTransactions(std::vector<TransactionList> lists);

    // `doc` with a transaction list of its own, copied on the calling (worker) thread. A list the
    // queue keeps as its merge base must not be the one the GUI thread edits next, or that edit
    // copies all of it.
    static AppData unshared(AppData doc);

signals:
    // A save finished (written or failed); `ok` tells which.
    void saveFinished(bool ok);

private:
    void applySaveOutcome(SaveOutcome outcome, const DocumentChange& mergedChange, quint64 generation);
    SaveRequest nextRequest();
    void enqueue(std::function<void()> job);
    // Keys a data file brought: into the document at once, into the secret store on the save
    // thread (counted as a save under way until they are in).
    void storeFoundKeys(const SecretMap& found);

    DocumentHost& m_document;
    DiskDocumentOwner& m_owner;
    SecretsService& m_secrets;
    StoreLocations m_locations;
    UserDefaults& m_defaults;
    std::shared_ptr<DocumentFile> m_file;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<InstanceLock> m_instance;
    SaveSchedule m_schedule;
    DerivedInBulk m_derivedInBulk;
    quint64 m_requestedRevision = 0;  // revision of the newest snapshot handed to a save
    quint64 m_locationGeneration = 0; // bumped when the data file changes location or is reread
    int m_savesInFlight = 0;
    std::optional<QString> m_lastFailure;
    quint64 m_inFileRevision = 0; // the newest revision a file holds
    bool m_loadRefused = false;   // the data file where it is now was not read
    DocumentSize m_size;
    std::unique_ptr<QuitSave> m_quit;
    std::unique_ptr<KeptChangesService> m_kept;
};

} // namespace kv
