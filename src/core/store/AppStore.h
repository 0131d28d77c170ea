#pragma once

#include "ai/AIService.h"
#include "model/AppData.h"
#include "store/FileOps.h"
#include "store/SecretStore.h"
#include "store/StoreLocations.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThreadPool;

namespace kv {

class DocumentFile;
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
// Every change goes through setData()/edit(), which emit dataChanged() and re-arm the debounced
// save; saves serialise a snapshot and write it on a worker thread, and their results come back here.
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
    };

    AppStore(QObject* parent = nullptr);
    explicit AppStore(Options options, QObject* parent = nullptr);
    ~AppStore() override;

    // ---- the document
    const AppData& data() const { return m_data; }
    void setData(AppData data);
    void edit(const std::function<void(AppData&)>& change);
    quint64 revision() const { return m_revision; }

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

    QString dataDirectory() const { return m_locations.dataDirectory; }
    QString backupsDir() const { return m_locations.backupsDir(); }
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

    // ---- currencies and money text
    double rate(const QString& code) const;
    void ensureBaseRate();
    void fetchFXRates();
    static QString format(double value, const QString& symbol);
    static QString fxServiceBase(); // QUORB_URL_FX or the open exchange-rate service

    // ---- AI keys
    AIService::Keys aiKeys() const;
    bool anyAIKey() const;
    bool hasKey(const QString& modelId) const;
    void ensureUsableModel();

    // ---- start-up hooks that other work fills
    void processRecurring();
    void maybeGenerateMonthlyReport();
    void applyRoundUp(const Transaction& tx);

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

signals:
    void dataChanged();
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
    void changed();
    void loadAtStart();
    void loadSecrets();
    void persistChangedSecrets();
    void migrateSecrets(const SecretMap& found);
    void applyLoaded(const LoadOutcome& outcome, const QString& path);
    void applySaveOutcome(const SaveOutcome& outcome, quint64 locationGeneration);
    void enqueue(std::function<void()> job);
    void setSyncBusy(bool value);
    void finishSyncOperation();
    void doReload();
    void adoptDocument(AppData doc, const QString& path, const fileops::FileStamp& stamp);
    void sortTx();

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

    AppData m_data;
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
