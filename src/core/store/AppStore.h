#pragma once

#include "core/finance/RecurringPosting.h"
#include "core/model/AppData.h"
#include "core/store/DocumentChange.h"
#include "core/store/DocumentHost.h"
#include "core/store/LedgerNotices.h"
#include "core/store/LedgerWrites.h"
#include "core/store/Navigation.h"
#include "core/store/RecordWrite.h"
#include "core/store/SaveQueue.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreJobs.h"
#include "core/store/StoreLocations.h"
#include "core/store/TransactionOrder.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class AIOperations;
class CategoryRules;
class GoogleContactsService;
class LedgerNotices;
class LogoService;
class Navigation;
class PricesService;
class RatesService;
class RecurringPoster;
class SecretsService;
class StoredFiles;
class SyncFolderService;
struct LoadedDocument;

struct AppStoreOptions
{
    StoreLocations locations = StoreLocations::defaults();
    // The application passes the keyring-with-fallback store; null means secrets.json.
    std::shared_ptr<SecretStore> secrets;
    int saveDelayMs = 400;
    bool singleInstance = true; // take instance.lock in the local data folder
    // An outside service that stops answering ends the request (and its busy flag) after this
    // long without a byte, as a default HTTP session does.
    int networkTimeoutMs = 60000;
    // Each fetch (pictures, logos, rates, prices) also ends by a total deadline of its own
    // (network::limits); a value here shortens those deadlines, for tests. 0: their own.
    int requestDeadlineMs = 0;
    // Read and decode the data file on the worker thread: the constructor returns at once with
    // the empty document, refuses changes until the document is in, and announces it with
    // loadingFinished(). Off: the constructor loads before it returns.
    bool loadInBackground = false;
};

// The single owner of the user's document while the application runs. Lives on the GUI thread.
// Every change goes through setData()/edit() or one of the operations below, which announce it with
// documentChanged() (what changed) and re-arm the debounced save of the save queue. The services
// it owns work on the document through DocumentHost and publish their own progress.
class AppStore : public QObject, public DocumentHost, private DiskDocumentOwner
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)

public:
    using Options = AppStoreOptions;

    explicit AppStore(Options options = Options(), QObject* parent = nullptr);
    ~AppStore() override;

    // ---- the document
    const AppData& data() const override { return m_data; }
    // Lists that are the same shared list before and after count as unchanged; any other list of
    // transactions counts as wholly changed.
    void setData(AppData data) override;
    void edit(DocumentChange::Parts parts, const std::function<void(AppData&)>& change) override;
    bool editTracked(const std::function<std::optional<DocumentChange>(AppData&)>& change) override;
    quint64 revision() const override { return m_revision; }
    // The change announced last (revisions included).
    const DocumentChange& lastChange() const { return m_lastChange; }
    bool isLoading() const override { return m_loading; }
    bool transactionsInOrder() const override;
    std::optional<QString> lastError() const override { return m_lastError; }
    void setLastError(const std::optional<QString>& value) override;

    // ---- where things are kept, and how they are written
    const StoreLocations& locations() const { return m_locations; }
    UserDefaults& userDefaults() const { return *m_defaults; }
    SaveQueue& saves() const { return *m_saves; }

    // ---- transactions
    void add(const Transaction& tx);
    // Gone (nothing written) when no stored transaction has the id any more.
    RecordWrite update(const Transaction& tx);
    // Returns the removed transactions in list order.
    using DocumentHost::deleteTransactions;
    TransactionList deleteTransactions(const QSet<QUuid>& ids, qsizetype near) override;
    void bulkRecategorize(const QSet<QUuid>& ids, const QString& category);
    // Puts `transactions` where the newest-first order wants them, as one change (imports, undo).
    void addTransactions(TransactionList transactions) override;
    Status makeRoomFor(qint64 addedBytes) override;
    // The same change for `transactions` merged into the list ahead (on a worker): where the list
    // is still the one `insert` was made against, the GUI thread only swaps the merged list in and
    // hands the old one to a worker to free; otherwise they go in as addTransactions() puts them.
    void addTransactions(TransactionList transactions, txorder::PreparedInsert insert);

    // ---- what this store owns beside the document; each works on this store's document
    SecretsService& secrets() const { return *m_secretsService; }
    SyncFolderService& syncFolder() const { return *m_syncFolder; }
    RatesService& rates() const { return *m_rates; }
    PricesService& prices() const { return *m_prices; }
    LogoService& logos() const { return *m_logos; }
    StoredFiles& files() const { return *m_files; }
    AIOperations& ai() const { return *m_ai; }
    CategoryRules& rules() const { return *m_rules; }
    RecurringPoster& recurring() const { return *m_recurring; }
    GoogleContactsService& google() const { return *m_google; }
    LedgerNotices& notices() const { return *m_notices; }
    Navigation& navigation() const { return *m_navigation; }
    // Busy states and Cancel of the work that outlives the page that started it.
    StoreJobs& jobs() const { return *m_jobs; }

signals:
    // Emitted for every change of the document, with what it touched.
    void documentChanged(const kv::DocumentChange& change);
    // A background load ended (read or not); the document and its start-up steps are in.
    void loadingFinished();
    void lastErrorChanged();

private:
    // Several writes announced as one change: the outermost batch announces when it ends.
    class ChangeBatch
    {
    public:
        // `save`: the outermost batch re-arms the save when it announces.
        explicit ChangeBatch(AppStore& store, bool save = true)
            : m_store(store)
            , m_save(save)
        {
            ++m_store.m_batchDepth;
        }
        ~ChangeBatch()
        {
            if (--m_store.m_batchDepth == 0)
                m_store.announce(m_save);
        }
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        AppStore& m_store;
        bool m_save;
    };

    void changed(const DocumentChange& change = DocumentChange::everything());
    // A change of the list's own writes, which keep it newest first.
    void ledgerChanged(const DocumentChange& change);
    void announce(bool scheduleSave);
    // Takes a loaded document in and runs the start-up steps; the keys and the postings the load
    // left unset are read and made now.
    void applyLoaded(LoadedDocument loaded, const QString& path);
    void takeFromDisk(AppData doc, const DocumentChange& change, bool save, bool inOrder) override;

    Options m_options;
    StoreLocations m_locations;
    std::unique_ptr<UserDefaults> m_defaults;

    AppData m_data;
    DocumentChange m_pending; // written but not yet announced (inside a batch)
    DocumentChange m_lastChange;
    int m_batchDepth = 0;
    bool m_loading = false;
    LedgerWrites m_ledger{m_data.transactions};
    quint64 m_announcedRevision = 0;
    quint64 m_revision = 0;
    std::optional<QString> m_lastError;

    // Made last and destroyed first: their requests may still call back into the state above.
    std::unique_ptr<StoreJobs> m_jobs = std::make_unique<StoreJobs>();
    std::unique_ptr<SecretsService> m_secretsService;
    std::unique_ptr<SaveQueue> m_saves;
    std::unique_ptr<GoogleContactsService> m_google;
    std::unique_ptr<SyncFolderService> m_syncFolder;
    std::unique_ptr<RatesService> m_rates;
    std::unique_ptr<PricesService> m_prices;
    std::unique_ptr<LogoService> m_logos;
    std::unique_ptr<StoredFiles> m_files;
    std::unique_ptr<AIOperations> m_ai;
    std::unique_ptr<CategoryRules> m_rules;
    std::unique_ptr<RecurringPoster> m_recurring;
    std::unique_ptr<LedgerNotices> m_notices;
    std::unique_ptr<Navigation> m_navigation;
};

} // namespace kv
