#pragma once

#include "core/model/AppData.h"
#include "core/store/DocumentChange.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreLocations.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace kv {

class AIOperations;
class CategoryRules;
class DocumentFile;
class GoogleContactsService;
class InstanceLock;
class LogoService;
class PricesService;
class QuitWatcher;
class RatesService;
class RecurringPoster;
class SecretsService;
class StoredFiles;
class SyncFolderService;
struct LoadOutcome;
struct SaveOutcome;

// A request to show the ledger filtered: type (stored TxType string), start, end (exclusive), label.
struct TxDrilldown
{
    QString type;
    QDateTime start;
    QDateTime end;
    QString label;

    bool operator==(const TxDrilldown&) const = default;
};

// The single owner of the user's document while the application runs. Lives on the GUI thread.
// Every change goes through setData()/edit() or one of the operations below, which announce it with
// documentChanged() (what changed) and dataChanged(), and re-arm the debounced save; saves serialise
// a snapshot and write it on a worker thread, and their results come back here.
class AppStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(
        std::optional<kv::TxDrilldown> txDrilldown READ txDrilldown WRITE setTxDrilldown NOTIFY txDrilldownChanged)
    Q_PROPERTY(std::optional<QString> syncStatus READ syncStatus WRITE setSyncStatus NOTIFY syncStatusChanged)
    Q_PROPERTY(std::optional<QString> undoBanner READ undoBanner WRITE setUndoBanner NOTIFY undoBannerChanged)
    Q_PROPERTY(std::optional<QString> googleStatus READ googleStatus WRITE setGoogleStatus NOTIFY googleStatusChanged)
    Q_PROPERTY(bool aiDescribeBusy READ aiDescribeBusy WRITE setAiDescribeBusy NOTIFY aiDescribeBusyChanged)
    Q_PROPERTY(bool imageFetchBusy READ imageFetchBusy WRITE setImageFetchBusy NOTIFY imageFetchBusyChanged)
    Q_PROPERTY(bool logoFetchBusy READ logoFetchBusy WRITE setLogoFetchBusy NOTIFY logoFetchBusyChanged)
    Q_PROPERTY(bool categorizingBusy READ categorizingBusy WRITE setCategorizingBusy NOTIFY categorizingBusyChanged)
    Q_PROPERTY(bool pricesBusy READ pricesBusy WRITE setPricesBusy NOTIFY pricesBusyChanged)
    Q_PROPERTY(bool googleBusy READ googleBusy WRITE setGoogleBusy NOTIFY googleBusyChanged)
    Q_PROPERTY(bool syncBusy READ syncBusy NOTIFY syncBusyChanged)

public:
    struct Options
    {
        StoreLocations locations = StoreLocations::defaults();
        // The application passes the keyring-with-fallback store; null means secrets.json.
        std::shared_ptr<SecretStore> secrets;
        int saveDelayMs = 400;
        bool singleInstance = true; // take instance.lock in the local data folder
        // An outside service that stops answering ends the request (and its busy flag) after this
        // long without a byte, as a default HTTP session does.
        int networkTimeoutMs = 60000;
        // Read and decode the data file on the worker thread: the constructor returns at once with
        // the empty document, refuses changes until the document is in, and announces it with
        // loadingFinished(). Off: the constructor loads before it returns.
        bool loadInBackground = false;
    };

    AppStore(QObject* parent = nullptr);
    explicit AppStore(Options options, QObject* parent = nullptr);
    ~AppStore() override;

    // ---- the document
    const AppData& data() const { return m_data; }
    // Lists that are the same shared list before and after count as unchanged; any other list of
    // transactions counts as wholly changed.
    void setData(AppData data);
    // Announces that anything may have changed.
    void edit(const std::function<void(AppData&)>& change);
    // For a change that touches only `parts`: announced as a change of those parts.
    void edit(DocumentChange::Parts parts, const std::function<void(AppData&)>& change);
    // For a change that works out what it touched: `change` says so, or returns none when it changed
    // nothing, and then nothing is announced or saved. False when the document refused changes.
    bool editTracked(const std::function<std::optional<DocumentChange>(AppData&)>& change);
    quint64 revision() const { return m_revision; }
    // The change announced last (revisions included).
    const DocumentChange& lastChange() const { return m_lastChange; }
    // True from a background load's start until its document is in; changes are refused meanwhile.
    bool isLoading() const { return m_loading; }
    // Whether the transactions are known to be newest first (worked out once per unknown state).
    bool transactionsInOrder() const;

    // ---- persistence
    void saveNow();
    // Writes a pending change and waits for every queued save; for quitting.
    void flushForQuit();
    // Connects QCoreApplication::aboutToQuit and SIGTERM/SIGINT/SIGHUP to flushForQuit().
    void installQuitHandlers();
    bool isSaving() const { return m_savesInFlight > 0; }
    bool hasUnsavedChanges() const { return m_revision != m_requestedRevision; }
    // False when another instance already uses this local data folder.
    bool ownsInstance() const;
    // The one-instance lock (why this store does not own its folder); null without one.
    const InstanceLock* instanceLock() const { return m_instance.get(); }

    const StoreLocations& locations() const { return m_locations; }
    int networkTimeoutMs() const { return m_options.networkTimeoutMs; }
    QString dataDirectory() const { return m_locations.dataDirectory; }
    // Created (with missing parents) on every call, so the folder can always be shown.
    QString backupsDir() const;
    QString attachmentsDir() const { return m_locations.attachmentsDir(); }
    QString logosDir() const { return m_locations.logosDir(); }
    QString dataFilePath() const;
    UserDefaults& userDefaults() { return *m_defaults; }
    const UserDefaults& userDefaults() const { return *m_defaults; }

    // ---- transactions
    void add(const Transaction& tx);
    void update(const Transaction& tx);
    void deleteTransactions(const QSet<QUuid>& ids);
    void deleteWithUndo(const QSet<QUuid>& ids);
    void undoDelete();
    // Whether undoDelete() would bring transactions back.
    bool canUndoDelete() const { return !m_lastDeleted.isEmpty(); }
    // Puts a text that is not about a deletion into the ledger's banner. The deletion that Undo
    // would restore is forgotten first: the banner's Undo must never bring back records its text
    // does not name.
    void showNotice(const QString& text);
    void bulkRecategorize(const QSet<QUuid>& ids, const QString& category);
    // Appends `transactions` and restores the newest-first order, as one change (imports).
    void addTransactions(const QList<Transaction>& transactions);

    // ---- the services this store owns; each works on this store's document
    SecretsService& secrets() { return *m_secretsService; }
    const SecretsService& secrets() const { return *m_secretsService; }
    SyncFolderService& syncFolder() { return *m_syncFolder; }
    const SyncFolderService& syncFolder() const { return *m_syncFolder; }
    RatesService& rates() { return *m_rates; }
    const RatesService& rates() const { return *m_rates; }
    PricesService& prices() { return *m_prices; }
    LogoService& logos() { return *m_logos; }
    const LogoService& logos() const { return *m_logos; }
    StoredFiles& files() { return *m_files; }
    const StoredFiles& files() const { return *m_files; }
    AIOperations& ai() { return *m_ai; }
    CategoryRules& rules() { return *m_rules; }
    const CategoryRules& rules() const { return *m_rules; }
    RecurringPoster& recurring() { return *m_recurring; }
    GoogleContactsService& google() { return *m_google; }

    // ---- published state
    std::optional<QString> lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString>& value);
    std::optional<TxDrilldown> txDrilldown() const { return m_txDrilldown; }
    void setTxDrilldown(const std::optional<TxDrilldown>& value);
    std::optional<QString> syncStatus() const { return m_syncStatus; }
    void setSyncStatus(const std::optional<QString>& value);
    std::optional<QString> undoBanner() const { return m_undoBanner; }
    void setUndoBanner(const std::optional<QString>& value);
    std::optional<QString> googleStatus() const { return m_googleStatus; }
    void setGoogleStatus(const std::optional<QString>& value);
    bool aiDescribeBusy() const { return m_aiDescribeBusy; }
    void setAiDescribeBusy(bool value);
    bool imageFetchBusy() const { return m_imageFetchBusy; }
    void setImageFetchBusy(bool value);
    bool logoFetchBusy() const { return m_logoFetchBusy; }
    void setLogoFetchBusy(bool value);
    bool categorizingBusy() const { return m_categorizingBusy; }
    void setCategorizingBusy(bool value);
    bool pricesBusy() const { return m_pricesBusy; }
    void setPricesBusy(bool value);
    bool googleBusy() const { return m_googleBusy; }
    void setGoogleBusy(bool value);
    bool syncBusy() const { return m_syncBusy; }

signals:
    // Emitted for every change of the document, right before dataChanged(), with what it touched.
    void documentChanged(const kv::DocumentChange& change);
    void dataChanged();
    // A background load ended (read or not); the document and its start-up steps are in.
    void loadingFinished();
    void lastErrorChanged();
    void txDrilldownChanged();
    void syncStatusChanged();
    void undoBannerChanged();
    void googleStatusChanged();
    void aiDescribeBusyChanged();
    void imageFetchBusyChanged();
    void logoFetchBusyChanged();
    void categorizingBusyChanged();
    void pricesBusyChanged();
    void googleBusyChanged();
    void syncBusyChanged();
    // A save finished (written or failed); `ok` tells which.
    void saveFinished(bool ok);
    // setSyncFolder / reloadFromDisk / disconnectSyncFolder finished.
    void syncOperationFinished();

private:
    // Several writes announced as one change: the outermost batch announces when it ends.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(AppStore& store)
            : m_store(store)
        {
            ++m_store.m_batchDepth;
        }
        ~ChangeBatch()
        {
            if (--m_store.m_batchDepth == 0)
                m_store.announce(true);
        }
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        AppStore& m_store;
    };

    void changed(const DocumentChange& change = DocumentChange::everything());
    void announce(bool scheduleSave);
    // False (and nothing may change) while a background load runs.
    bool mayChange() const;
    void loadAtStart();
    void startLoading();
    void finishLoading(LoadOutcome outcome, Result<SecretMap> storedSecrets, const QString& path);
    void runStartupSteps();
    // `storedSecrets` as read already off the GUI thread; unset: read them now.
    void applyLoaded(LoadOutcome outcome, const QString& path,
                     std::optional<Result<SecretMap>> storedSecrets = std::nullopt);
    void applySaveOutcome(SaveOutcome outcome, const DocumentChange& mergedChange, quint64 locationGeneration);
    void enqueue(std::function<void()> job);
    void setSyncBusy(bool value);
    void finishSyncOperation();
    void adoptDocument(AppData doc, const QString& path, const fileops::FileStamp& stamp);
    bool saveScheduled() const { return m_saveTimer.isActive(); }
    // `doc` with a transaction list of its own, copied on the calling (worker) thread. A list the
    // save queue keeps as its merge base must not be the one the GUI thread edits next, or that
    // edit copies all of it.
    static AppData unshared(AppData doc);
    // A loaded `doc` made ready for the GUI thread on the loading thread: unshared, and newest first.
    static AppData prepared(AppData doc);
    void sortTx();
    // Adds `batch` where sortTx() would put it, and announces it.
    void insertInOrder(QList<Transaction> batch);
    // Removes the transactions with these ids; the removed ones go to `removedOut` in list order.
    void removeTransactions(const QSet<QUuid>& ids, QList<Transaction>* removedOut);

    // Moving the data file between folders is part of how it is saved.
    friend class SyncFolderService;

    Options m_options;
    StoreLocations m_locations;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<DocumentFile> m_file;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<InstanceLock> m_instance;
    QuitWatcher* m_quitWatcher = nullptr;
    QTimer m_saveTimer;
    std::unique_ptr<GoogleContactsService> m_google;

    AppData m_data;
    DocumentChange m_pending; // written but not yet announced (inside a batch)
    DocumentChange m_lastChange;
    int m_batchDepth = 0;
    bool m_loading = false;
    mutable std::optional<bool> m_txInOrder; // none: not known for the list as it is
    quint64 m_announcedRevision = 0;
    quint64 m_revision = 0;
    quint64 m_requestedRevision = 0;  // revision of the newest snapshot handed to a save
    quint64 m_locationGeneration = 0; // bumped when the data file changes location or is reread
    int m_savesInFlight = 0;
    bool m_saveAfterSync = false; // a save asked for while a sync-folder operation ran
    bool m_lastSaveFailed = false;

    QList<Transaction> m_lastDeleted;
    std::optional<QString> m_lastError;
    std::optional<TxDrilldown> m_txDrilldown;
    std::optional<QString> m_syncStatus;
    std::optional<QString> m_undoBanner;
    std::optional<QString> m_googleStatus;
    bool m_aiDescribeBusy = false;
    bool m_imageFetchBusy = false;
    bool m_logoFetchBusy = false;
    bool m_categorizingBusy = false;
    bool m_pricesBusy = false;
    bool m_googleBusy = false;
    bool m_syncBusy = false;

    // Made last and destroyed first: their requests may still call back into the state above.
    std::unique_ptr<SecretsService> m_secretsService;
    std::unique_ptr<SyncFolderService> m_syncFolder;
    std::unique_ptr<RatesService> m_rates;
    std::unique_ptr<PricesService> m_prices;
    std::unique_ptr<LogoService> m_logos;
    std::unique_ptr<StoredFiles> m_files;
    std::unique_ptr<AIOperations> m_ai;
    std::unique_ptr<CategoryRules> m_rules;
    std::unique_ptr<RecurringPoster> m_recurring;
};

} // namespace kv
