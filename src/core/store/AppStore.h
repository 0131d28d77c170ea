#pragma once

#include "core/ai/AIService.h"
#include "core/finance/Anomalies.h"
#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/CategoryLogic.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/RecurringPosting.h"
#include "core/finance/Search.h"
#include "core/finance/WalletSummary.h"
#include "core/model/AppData.h"
#include "core/model/Catalogues.h"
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

class QNetworkAccessManager;
class QThreadPool;

namespace kv {

class DocumentFile;
class GoogleContactsService;
class InstanceLock;
class QuitWatcher;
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
    using SearchHit = kv::SearchHit;
    using RecurringSummary = kv::RecurringSummary;
    using AccountSummary = kv::AccountSummary;
    using Anomaly = kv::Anomaly;
    using BudgetStatusEntry = kv::BudgetStatusEntry;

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
    quint64 revision() const { return m_revision; }
    // The change announced last (revisions included).
    const DocumentChange& lastChange() const { return m_lastChange; }
    // True from a background load's start until its document is in; changes are refused meanwhile.
    bool isLoading() const { return m_loading; }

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

    QString dataDirectory() const { return m_locations.dataDirectory; }
    // Created (with missing parents) on every call, so the folder can always be shown.
    QString backupsDir() const;
    QString attachmentsDir() const { return m_locations.attachmentsDir(); }
    QString logosDir() const { return m_locations.logosDir(); }
    std::optional<QString> syncDirectory() const;
    QString dataFilePath() const;
    UserDefaults& userDefaults() { return *m_defaults; }

    // ---- sync folder
    std::optional<QString> syncFolderPath() const { return syncDirectory(); }
    void setSyncFolder(const QString& folder);
    void reloadFromDisk();
    void disconnectSyncFolder();

    // ---- transactions
    void add(const Transaction& tx);
    void update(const Transaction& tx);
    void deleteTransactions(const QSet<QUuid>& ids);
    void deleteWithUndo(const QSet<QUuid>& ids);
    void undoDelete();
    void bulkRecategorize(const QSet<QUuid>& ids, const QString& category);
    // Appends `transactions` and restores the newest-first order, as one change (imports).
    void addTransactions(const QList<Transaction>& transactions);

    // ---- currencies and money text
    double rate(const QString& code) const;
    void ensureBaseRate();
    void fetchFXRates();
    static QString format(double value, const QString& symbol);
    // Money is always shown grouped: under the C/POSIX locale (which has no grouping) the default
    // locale becomes US English. Any other locale is left alone. The store calls it at start.
    static void useGroupedMoneyLocale();
    static QString fxServiceBase(); // QUORB_URL_FX or the open exchange-rate service

    // ---- AI keys
    AIService::Keys aiKeys() const;
    bool anyAIKey() const;
    bool hasKey(const QString& modelId) const;
    void ensureUsableModel();

    // ---- categories and category rules
    QStringList expenseCategories() const;
    QStringList incomeCategories() const;
    void addSubcategory(const QString& name, const QString& category);
    std::optional<RuleMatch> applyRules(const QString& payee, const QString& note) const;
    bool applyRulesToTransaction(Transaction& tx) const;
    int applyRulesToAll();

    // ---- round-up and recurring posting
    void applyRoundUp(const Transaction& tx);
    // Posts the due recurring items; returns how many transactions were posted.
    int processRecurring();
    static QDateTime advance(const QDateTime& date, RecurFrequency frequency);
    double monthlyEquivalent(const RecurringRule& rule) const;
    RecurringSummary recurringSummary() const;

    // ---- duplicates, search and suggestions
    QList<bool> duplicateFlags(const QList<Transaction>& candidates) const;
    QList<SearchHit> search(const QString& query) const;
    QList<Contact> contactSuggestions(const QString& query, int limit) const;
    QStringList knownMerchants() const;

    // ---- balances and net worth (balances in the wallet's currency, the rest in the base currency)
    std::optional<Account> account(const std::optional<QUuid>& id) const;
    QList<Account> activeAccounts() const;
    double balance(const Account& account, const QDateTime& asOf) const;
    double currentBalance(const Account& account) const;
    // Current balance of every stored wallet, index for index with data().accounts, in one pass.
    QList<double> currentBalances() const;
    double netWorth() const;
    double totalAssets() const;
    double totalLiabilities() const;
    QList<NetWorthPoint> netWorthHistory(int months) const;
    double debtIOweTotal() const;
    double debtOwedToMeTotal() const;
    double holdingsValue() const;
    double holdingsCost() const;
    AccountSummary accountSummary() const;

    // ---- period totals and series
    QList<Transaction> transactionsInMonthOf(const QDateTime& date) const;
    QList<Transaction> transactionsOnDay(const QDateTime& date) const;
    Totals totals(const QDateTime& from, const QDateTime& to) const;
    Totals totalsInMonthOf(const QDateTime& date) const;
    QList<CategoryTotal> spendByCategory(const QDateTime& from, const QDateTime& to) const;
    QList<CategoryTotal> spendByCategoryInMonthOf(const QDateTime& date) const;
    double spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf) const;
    QList<MonthlyHistoryEntry> monthlyHistory(int months) const;
    double avgMonthlyIncome() const;
    double avgMonthlyExpenses() const;
    QList<HistoryEntry> history(const QDateTime& from, CalendarUnit unit) const;
    QList<CategorySeries> categorySeries(const QDateTime& from, CalendarUnit unit, int topN) const;

    // ---- budgets, safe to spend, anomalies, AI snapshot
    QList<BudgetStatusEntry> budgetStatus(const QDateTime& inMonthOf) const;
    double effectiveLimit(const Budget& budget, const QDateTime& inMonthOf) const;
    // effectiveLimit of every stored budget, index for index with data().budgets, in one pass.
    QList<double> effectiveLimits(const QDateTime& inMonthOf) const;
    double safeToSpend() const;
    QList<Anomaly> anomalies() const;
    QString financialContext() const;

    // ---- attachments and images (files in attachmentsDir(); records hold bare names)
    // The location of a stored name; none for the empty name or one that is not a bare file name.
    // Whether the file exists is not checked.
    std::optional<QString> attachmentURL(const QString& name) const;
    std::optional<QString> storeAttachment(const QString& sourcePath, const QUuid& id);
    std::optional<QString> storeImageFile(const QString& sourcePath);
    std::optional<QString> storeImageData(const QByteArray& bytes, const QString& ext);
    // Downloads a picture and stores it; `done` gets the stored name, or none. Dropped when
    // `context` is destroyed first (null: the store itself).
    void fetchImage(const QString& text, QObject* context, std::function<void(std::optional<QString>)> done);

    // ---- logos (files in logosDir(); tables in the settings)
    std::optional<QString> logoURL(const LogoTarget& target) const;
    bool hasLogo(const LogoTarget& target) const;
    void setLogoFile(const QString& sourcePath, const LogoTarget& target);
    void setLogoData(const QByteArray& bytes, const QString& ext, const LogoTarget& target);
    // `done` (optional) runs when the fetch has ended, also when it returned without a request.
    void fetchLogo(const QString& domain, const LogoTarget& target, QObject* context = nullptr,
                   std::function<void()> done = {});
    void removeLogo(const LogoTarget& target);
    static QString logoKey(const LogoTarget& target);
    static QString normalizedLogoDomain(const QString& domain);
    static QString faviconServiceBase(); // QUORB_URL_FAVICON or the website-icon service

    // ---- crypto prices
    // `done` (optional) runs when the refresh has ended, also when it made no request.
    void refreshHoldingPrices(QObject* context = nullptr, std::function<void()> done = {});
    static QString coinGeckoBase(); // QUORB_URL_COINGECKO or the CoinGecko API

    // ---- AI-driven operations
    // `ids` none: every expense without splits; an empty set selects nothing. `done` gets the count.
    void autoCategorize(const std::optional<QSet<QUuid>>& ids, QObject* context, std::function<void(int)> done);
    void generateDescription(const QString& name, const QString& subject, const QString& extra, QObject* context,
                             std::function<void(std::optional<QString>)> done);
    void maybeGenerateMonthlyReport();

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

    QNetworkAccessManager* network();

    // ---- services
    GoogleContactsService& google() { return *m_google; }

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
    void loadSecrets();
    void useStoredSecrets(const Result<SecretMap>& stored);
    void persistChangedSecrets();
    // Keys in memory that the secret store has not taken (it refused them).
    SecretMap unsecuredSecrets() const;
    void migrateSecrets(const SecretMap& found);
    // `storedSecrets` as read already off the GUI thread; unset: read them now.
    void applyLoaded(LoadOutcome outcome, const QString& path,
                     std::optional<Result<SecretMap>> storedSecrets = std::nullopt);
    void applySaveOutcome(SaveOutcome outcome, const DocumentChange& mergedChange, quint64 locationGeneration);
    void enqueue(std::function<void()> job);
    void setSyncBusy(bool value);
    void finishSyncOperation();
    void doReload();
    void adoptDocument(AppData doc, const QString& path, const fileops::FileStamp& stamp);
    // `doc` with a transaction list of its own, copied on the calling (worker) thread. A list the
    // save queue keeps as its merge base must not be the one the GUI thread edits next, or that
    // edit copies all of it.
    static AppData unshared(AppData doc);
    void sortTx();
    // Whether the transactions are known to be newest first (worked out once per unknown state).
    bool transactionsInOrder();
    // Adds `batch` where sortTx() would put it, and announces it.
    void insertInOrder(QList<Transaction> batch);
    // Removes the transactions with these ids; the removed ones go to `removedOut` in list order.
    void removeTransactions(const QSet<QUuid>& ids, QList<Transaction>* removedOut);
    std::optional<QString> logoFilename(const LogoTarget& target) const;
    void storeFilename(const LogoTarget& target, const std::optional<QString>& name);
    QString ensuredAttachmentsDir() const;
    QString ensuredLogosDir() const;

    Options m_options;
    StoreLocations m_locations;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<DocumentFile> m_file;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<InstanceLock> m_instance;
    QuitWatcher* m_quitWatcher = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QTimer m_saveTimer;
    std::unique_ptr<GoogleContactsService> m_google;

    AppData m_data;
    DocumentChange m_pending; // written but not yet announced (inside a batch)
    DocumentChange m_lastChange;
    int m_batchDepth = 0;
    bool m_loading = false;
    std::optional<bool> m_txInOrder; // none: not known for the list as it is
    quint64 m_announcedRevision = 0;
    quint64 m_revision = 0;
    quint64 m_requestedRevision = 0;  // revision of the newest snapshot handed to a save
    quint64 m_locationGeneration = 0; // bumped when the data file changes location or is reread
    int m_savesInFlight = 0;
    bool m_saveAfterSync = false; // a save asked for while a sync-folder operation ran
    bool m_lastSaveFailed = false;
    bool m_scrubSecrets = false; // a file held keys: the next save keeps them out of .bak and copies
    SecretMap m_persistedSecrets;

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
};

} // namespace kv
