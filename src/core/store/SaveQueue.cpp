#include "core/store/SaveQueue.h"

#include "core/model/Clock.h"
#include "core/model/WorkerTask.h"
#include "core/store/DataFileLock.h"
#include "core/store/DocumentFile.h"
#include "core/store/DocumentHost.h"
#include "core/store/InstanceLock.h"
#include "core/store/KeptChangesService.h"
#include "core/store/QuitSave.h"
#include "core/store/SecretsService.h"
#include "core/store/TransactionOrder.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>

namespace kv {

namespace {

// What a save job hands back: its outcome and, after a merge, what the merge changed.
struct SavedState
{
    SaveOutcome outcome;
    DocumentChange change;
};

// The one step that writes a snapshot, on the save thread. The document file keeps what it wrote as
// the base of later merges: a copy of its own, taken here, so the GUI thread's next edit finds its
// list unshared and copies nothing.
std::shared_ptr<SavedState> saveOnce(DocumentFile& file, SaveRequest request)
{
    request.snapshot = SaveQueue::unshared(std::move(request.snapshot));
    auto saved = std::make_shared<SavedState>();
    saved->outcome = file.save(request);
    if (saved->outcome.merged) {
        saved->outcome.merged = SaveQueue::unshared(std::move(*saved->outcome.merged));
        saved->change = DocumentChange::between(request.snapshot, *saved->outcome.merged);
    }
    return saved;
}

} // namespace

SaveQueue::SaveQueue(DocumentHost& document, DiskDocumentOwner& owner, SecretsService& secrets,
                     StoreLocations locations, UserDefaults& defaults, Options options, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_owner(owner)
    , m_secrets(secrets)
    , m_locations(std::move(locations))
    , m_defaults(defaults)
    , m_file(std::make_shared<DocumentFile>(DocumentFile::lockFileIn(m_locations.dataDirectory)))
    , m_pool(std::make_unique<QThreadPool>())
    , m_schedule(
          options.saveDelayMs, [this] { saveNow(); },
          [this] {
              if (changesInNoFile() && !isSaving() && !isScheduled())
                  saveNow();
          })
{
    m_pool->setMaxThreadCount(1); // saves run one after another, in the order they were asked for
    if (options.singleInstance)
        m_instance = std::make_unique<InstanceLock>(m_locations.dataDirectory);
    m_quit = std::make_unique<QuitSave>(*this, document, m_locations.dataDirectory);
    m_kept = std::make_unique<KeptChangesService>(*this, document, owner, m_locations.dataDirectory);
}

SaveQueue::~SaveQueue()
{
    m_schedule.stop();
    m_pool->waitForDone();
}

bool SaveQueue::ownsInstance() const
{
    return !m_instance || m_instance->acquired();
}

bool SaveQueue::hasUnsavedChanges() const
{
    return m_document.revision() != m_requestedRevision;
}

void SaveQueue::schedule()
{
    if (ownsInstance())
        m_schedule.afterChange();
}

QString SaveQueue::dataFilePath() const
{
    const QString sync = m_defaults.syncDir();
    if (!sync.isEmpty())
        return QDir(sync).filePath(QStringLiteral("data.json"));
    return m_locations.localDataFile();
}

QString SaveQueue::backupsDir() const
{
    QString dir = m_locations.backupsDir();
    fileops::ensureDir(dir); // a failure shows when the folder is used
    return dir;
}

AppData SaveQueue::unshared(AppData doc)
{
    // A list held nowhere else (a freshly decoded one) is used as it is where it has its room.
    txorder::asLedger(doc.transactions);
    return doc;
}

void SaveQueue::discard(AppData doc)
{
    enqueue([held = std::make_shared<AppData>(std::move(doc))] { *held = AppData(); });
}

void SaveQueue::discardTransactions(std::vector<TransactionList> lists)
{
    enqueue([held = std::make_shared<std::vector<TransactionList>>(std::move(lists))] { held->clear(); });
}

void SaveQueue::enqueue(std::function<void()> job)
{
    m_pool->start(std::move(job));
}

SaveRequest SaveQueue::nextRequest()
{
    m_secrets.persistChanged();
    SaveRequest request;
    request.revision = m_document.revision();
    request.snapshot = m_document.data(); // implicitly shared lists: cheap
    request.dataFile = dataFilePath();
    request.backupsDir = backupsDir();
    request.today = Clock::today();
    request.now = Clock::now();
    request.createFolder = m_defaults.syncDir().isEmpty();
    request.keepSecrets = m_secrets.unsecured();
    request.scrubSecrets = m_secrets.scrubPending();
    request.derivedInBulk = m_derivedInBulk;
    m_requestedRevision = request.revision;
    ++m_savesInFlight;
    return request;
}

void SaveQueue::saveNow()
{
    m_schedule.stop();
    if (!ownsInstance() || m_document.isLoading())
        return; // a second instance never writes the folder another one owns; nothing is in yet
    if (m_schedule.heldByPause())
        return;
    SaveRequest request = nextRequest();

    const quint64 generation = m_locationGeneration;
    std::shared_ptr<DocumentFile> file = m_file;
    auto held = std::make_shared<SaveRequest>(std::move(request));
    WorkerTask::start<std::shared_ptr<SavedState>>(
        m_pool.get(), this,
        [file, held](const WorkerTask::CancelCheck&) {
            SaveRequest request = std::move(*held);
            held->snapshot = AppData();
            return saveOnce(*file, std::move(request));
        },
        [this, generation](const std::shared_ptr<SavedState>& saved) {
            applySaveOutcome(std::move(saved->outcome), saved->change, generation);
        },
        [this, generation](const Error& error) {
            SaveOutcome failed;
            failed.error = error;
            applySaveOutcome(std::move(failed), DocumentChange(), generation);
        });
}

void SaveQueue::applySaveOutcome(SaveOutcome outcome, const DocumentChange& mergedChange, quint64 generation)
{
    --m_savesInFlight;
    if (outcome.error) {
        m_lastFailure = outcome.error->description();
        m_document.setLastError(QStringLiteral("Save failed: ") + outcome.error->description());
        // Another writer (QuorbMCP writing a large file) held the lock past the wait: once it lets
        // go the save goes through, so it is tried again without waiting for another change. Quit
        // tries it once more itself, then keeps the change.
        if (DataFileLock::isBusy(*outcome.error) && changesInNoFile() && !m_quit->isFinishing())
            m_schedule.retryLater();
        emit saveFinished(false);
        return;
    }
    m_lastFailure.reset();
    m_inFileRevision = std::max(m_inFileRevision, outcome.revision);
    m_size.known(outcome.revision, outcome.bytes);
    m_derivedInBulk.savedUpTo(outcome.revision);
    if (outcome.scrubbed)
        m_secrets.scrubDone();
    if (!outcome.keptAside.isEmpty())
        m_document.setLastError(keptAsideMessage(outcome.keptAside, outcome.keptAsideFaults));
    if (outcome.merged && generation == m_locationGeneration && outcome.revision == m_document.revision()) {
        // Show what is on disk now: both sides' changes. It is already written, so no new save:
        // the revision the merge becomes counts as requested.
        m_requestedRevision = m_document.revision() + 1;
        m_owner.takeFromDisk(std::move(*outcome.merged), mergedChange, false, outcome.mergedInOrder);
        m_inFileRevision = m_document.revision();
        std::shared_ptr<DocumentFile> file = m_file;
        const quint64 job = outcome.job;
        enqueue([file, job] { file->absorbed(job); });
    }
    // Otherwise the document changed meanwhile; its pending save merges the disk version again.
    if (!outcome.foundSecrets.isEmpty())
        storeFoundKeys(outcome.foundSecrets);
    m_kept->inFileUpTo(m_inFileRevision);
    emit saveFinished(true);
}

bool SaveQueue::changesInNoFile() const
{
    return !m_document.isLoading() && m_document.revision() > m_inFileRevision;
}

void SaveQueue::loaded(bool refused)
{
    m_inFileRevision = m_document.revision();
    m_loadRefused = refused;
    if (refused)
        m_requestedRevision = m_document.revision();
}

void SaveQueue::keptUpTo(quint64 revision)
{
    m_inFileRevision = std::max(m_inFileRevision, revision);
    m_kept->inFileUpTo(m_inFileRevision);
}

// ---------------------------------------------------------------- moving the data file

void SaveQueue::writePending()
{
    if (hasUnsavedChanges() || m_schedule.isDue())
        saveNow();
}

void SaveQueue::afterQueuedSaves(QObject* context, const std::function<void()>& then)
{
    WorkerTask::start<Done>(
        m_pool.get(), context, [](const WorkerTask::CancelCheck&) { return Done{}; }, [then](Done) { then(); },
        [then](const Error&) { then(); });
}

void SaveQueue::pause()
{
    m_schedule.pause();
}

void SaveQueue::resume()
{
    if (m_schedule.resume())
        saveNow();
}

void SaveQueue::fileMoved(bool copiedFromDisk)
{
    ++m_locationGeneration;
    m_loadRefused = false;
    if (copiedFromDisk && m_lastFailure)
        m_schedule.saveOnResume(); // the copy lacks what the failed save could not write
}

void SaveQueue::adopt(AppData doc, const QString& path, const fileops::FileStamp& stamp,
                      const std::optional<DocumentChange>& change)
{
    ++m_locationGeneration;
    m_loadRefused = false;
    m_derivedInBulk.clear(); // `doc` is the document and the base alike
    std::shared_ptr<DocumentFile> file = m_file;
    // The file's merge base gets a list of its own, so the next edit here copies nothing.
    enqueue([file, path, doc, stamp] { file->adopt(path, unshared(doc), stamp); });
    m_size.known(m_document.revision(), stamp.size);

    // The keys live outside the file: the ones in memory stay, and any the file still holds that
    // memory lacks are taken over.
    const SecretMap inMemory = secretsOf(m_document.data().settings);
    SecretMap found = secretsOf(doc.settings);
    for (auto it = found.begin(); it != found.end();) {
        if (it.value().isEmpty() || !inMemory.value(it.key()).isEmpty())
            it = found.erase(it);
        else
            ++it;
    }
    const bool inOrder = change.has_value();
    m_owner.takeFromDisk(std::move(doc), change.value_or(DocumentChange::everything()), true, inOrder);
    m_inFileRevision = m_document.revision(); // as read, with only the base rate put back
    storeFoundKeys(found);
}

void SaveQueue::storeFoundKeys(const SecretMap& found)
{
    const SecretMap keys = m_secrets.takeIn(found);
    if (keys.isEmpty())
        return;
    // Written on the save thread, before any save asked for from now on: a keyring answers over
    // D-Bus, the fallback file is written through. Until they are stored a save keeps them in the
    // data file; once they are, a save takes them out of it and its copies.
    std::shared_ptr<SecretStore> store = m_secrets.secretStore();
    ++m_savesInFlight;
    WorkerTask::start<SecretsService::Written>(
        m_pool.get(), this,
        [store, keys](const WorkerTask::CancelCheck&) { return SecretsService::writeKeys(*store, keys); },
        [this, keys](const SecretsService::Written& written) {
            --m_savesInFlight;
            m_secrets.stored(keys, written);
            if (!written.keys.isEmpty())
                schedule();
        },
        [this, keys](const Error& error) {
            --m_savesInFlight;
            m_secrets.stored(keys, SecretsService::Written{{}, error});
        });
}

} // namespace kv
