#include "core/store/AppStore.h"

#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/model/LargeLists.h"
#include "core/store/AIOperations.h"
#include "core/store/CategoryRules.h"
#include "core/store/DocumentFile.h"
#include "core/store/FileOps.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/InstanceLock.h"
#include "core/store/LogoService.h"
#include "core/store/PricesService.h"
#include "core/store/QuitWatcher.h"
#include "core/store/RatesService.h"
#include "core/store/RecurringPoster.h"
#include "core/store/SecretsService.h"
#include "core/store/StoredFiles.h"
#include "core/store/SyncFolderService.h"
#include "core/store/TransactionOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// What a save job hands back: its outcome and, after a merge, what the merge changed.
struct SavedState
{
    SaveOutcome outcome;
    DocumentChange change;
};

} // namespace

AppStore::AppStore(QObject* parent)
    : AppStore(Options(), parent)
{
}

AppStore::AppStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_locations(m_options.locations)
    , m_google(std::make_unique<GoogleContactsService>(*this))
{
    m_defaults = m_locations.userDefaultsFile.isEmpty() ? std::make_unique<UserDefaults>()
                                                        : std::make_unique<UserDefaults>(m_locations.userDefaultsFile);
    fileops::ensureDir(m_locations.dataDirectory);
    std::shared_ptr<SecretStore> secretStore =
        m_options.secrets ? m_options.secrets
                          : std::make_shared<FileSecretStore>(
                                QDir(m_locations.dataDirectory).filePath(QStringLiteral("secrets.json")));
    m_secretsService = std::make_unique<SecretsService>(*this, std::move(secretStore));
    m_syncFolder = std::make_unique<SyncFolderService>(*this);
    m_rates = std::make_unique<RatesService>(*this);
    m_prices = std::make_unique<PricesService>(*this);
    m_logos = std::make_unique<LogoService>(*this);
    m_files = std::make_unique<StoredFiles>(*this);
    m_ai = std::make_unique<AIOperations>(*this);
    m_rules = std::make_unique<CategoryRules>(*this);
    m_recurring = std::make_unique<RecurringPoster>(*this);
    m_file = std::make_shared<DocumentFile>(DocumentFile::lockFileIn(m_locations.dataDirectory));
    m_pool = std::make_unique<QThreadPool>();
    m_pool->setMaxThreadCount(1); // saves run one after another, in the order they were asked for
    if (m_options.singleInstance)
        m_instance = std::make_unique<InstanceLock>(m_locations.dataDirectory);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(m_options.saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppStore::saveNow);

    money::useGroupedLocale();
    if (m_options.loadInBackground) {
        startLoading();
        return;
    }
    ChangeBatch batch(*this);
    loadAtStart();
    runStartupSteps();
}

AppStore::~AppStore()
{
    m_saveTimer.stop();
    m_pool->waitForDone();
}

bool AppStore::ownsInstance() const
{
    return !m_instance || m_instance->acquired();
}

// ---------------------------------------------------------------- the document

void AppStore::setData(AppData data)
{
    if (!mayChange())
        return;
    // A list still shared with the one held is the same list: only the others changed.
    DocumentChange change = DocumentChange::of(DocumentChange::differingParts(m_data, data));
    if (change.isEmpty())
        change = DocumentChange::of(DocumentChange::Settings); // still announced and saved
    m_data = std::move(data);
    changed(change);
}

void AppStore::edit(const std::function<void(AppData&)>& change)
{
    if (!mayChange())
        return;
    change(m_data);
    changed();
}

void AppStore::edit(DocumentChange::Parts parts, const std::function<void(AppData&)>& change)
{
    if (!mayChange())
        return;
    change(m_data);
    changed(DocumentChange::of(parts));
}

bool AppStore::editTracked(const std::function<std::optional<DocumentChange>(AppData&)>& change)
{
    if (!mayChange())
        return false;
    if (std::optional<DocumentChange> touched = change(m_data))
        changed(*touched);
    return true;
}

bool AppStore::mayChange() const
{
    if (m_loading)
        qWarning("The document is still loading; the change was refused.");
    return !m_loading;
}

void AppStore::changed(const DocumentChange& change)
{
    ++m_revision;
    if (change.touches(DocumentChange::Transactions) && !change.transactionsExact())
        m_txInOrder.reset();
    m_pending.merge(change);
    if (m_batchDepth == 0)
        announce(true);
}

void AppStore::announce(bool scheduleSave)
{
    if (m_announcedRevision == m_revision)
        return;
    DocumentChange change = std::move(m_pending);
    m_pending = DocumentChange();
    if (change.isEmpty())
        change = DocumentChange::of(DocumentChange::Settings);
    change.setRevisions(m_announcedRevision, m_revision);
    m_announcedRevision = m_revision;
    m_lastChange = change;
    emit documentChanged(change);
    emit dataChanged();
    if (scheduleSave && ownsInstance())
        m_saveTimer.start();
}

AppData AppStore::unshared(AppData doc)
{
    // A list held nowhere else (a freshly decoded one) is used as it is: copying it would only cost time.
    if (!doc.transactions.isDetached()) {
        if (doc.transactions.size() >= detail::LargeList::kFrom)
            detail::LargeList::regrow(doc.transactions, 0);
        else
            doc.transactions = QList<Transaction>(doc.transactions.cbegin(), doc.transactions.cend());
    }
    return doc;
}

AppData AppStore::prepared(AppData doc)
{
    doc = unshared(std::move(doc));
    // Another program may have appended out of order; the screens read the list newest first. A
    // large list is put in order here, on the loading thread, so the GUI thread finds it ready.
    if (!txorder::isInOrder(doc.transactions))
        txorder::sort(doc.transactions);
    return doc;
}

// ---------------------------------------------------------------- transactions

void AppStore::sortTx()
{
    txorder::sort(m_data.transactions);
    m_txInOrder = true;
}

bool AppStore::transactionsInOrder() const
{
    if (!m_txInOrder)
        m_txInOrder = txorder::isInOrder(m_data.transactions);
    return *m_txInOrder;
}

void AppStore::insertInOrder(QList<Transaction> batch)
{
    QSet<QUuid> ids;
    ids.reserve(batch.size());
    for (const Transaction& tx : std::as_const(batch))
        ids.insert(tx.id);
    if (!transactionsInOrder()) {
        // A list read in another order is sorted whole once; its rows all move.
        m_data.transactions.append(std::move(batch));
        sortTx();
        changed(DocumentChange::of(DocumentChange::Transactions));
        m_txInOrder = true;
        return;
    }
    txorder::insertSorted(m_data.transactions, std::move(batch));
    changed(DocumentChange::transactions(std::move(ids), {}, {}));
}

void AppStore::add(const Transaction& tx)
{
    if (!mayChange())
        return;
    ChangeBatch batch(*this);
    insertInOrder({tx});
    m_rules->applyRoundUp(tx);
}

void AppStore::addTransactions(const QList<Transaction>& transactions)
{
    if (!mayChange())
        return;
    insertInOrder(transactions);
}

void AppStore::update(const Transaction& tx)
{
    const qsizetype index = txorder::indexOf(m_data.transactions, tx.id);
    if (index < 0 || !mayChange())
        return;
    if (!transactionsInOrder()) {
        m_data.transactions[index] = tx;
        sortTx();
        changed(DocumentChange::of(DocumentChange::Transactions));
        m_txInOrder = true;
        return;
    }
    txorder::replaceSorted(m_data.transactions, index, tx);
    changed(DocumentChange::transactions({}, {}, {tx.id}));
}

void AppStore::removeTransactions(const QSet<QUuid>& ids, QList<Transaction>* removedOut)
{
    QSet<QUuid> removed = txorder::remove(m_data.transactions, ids, removedOut);
    // Announced also when nothing matched: a save is scheduled all the same.
    changed(DocumentChange::transactions({}, std::move(removed), {}));
}

void AppStore::deleteTransactions(const QSet<QUuid>& ids)
{
    if (!mayChange())
        return;
    removeTransactions(ids, nullptr);
}

void AppStore::deleteWithUndo(const QSet<QUuid>& ids)
{
    if (!mayChange())
        return;
    m_lastDeleted.clear();
    removeTransactions(ids, &m_lastDeleted);
    const qsizetype n = m_lastDeleted.size();
    setUndoBanner(QStringLiteral("Deleted %1 transaction%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
}

void AppStore::undoDelete()
{
    if (m_lastDeleted.isEmpty() || !mayChange())
        return;
    insertInOrder(std::exchange(m_lastDeleted, {}));
    setUndoBanner(std::nullopt);
}

void AppStore::showNotice(const QString& text)
{
    m_lastDeleted.clear();
    // The banner may already hold this text; its Undo still has to go.
    if (m_undoBanner == text)
        emit undoBannerChanged();
    else
        setUndoBanner(text);
}

void AppStore::bulkRecategorize(const QSet<QUuid>& ids, const QString& category)
{
    if (!mayChange())
        return;
    QSet<QUuid> touched;
    if (!ids.isEmpty()) {
        for (qsizetype i = 0; i < m_data.transactions.size(); ++i) {
            if (!ids.contains(m_data.transactions.at(i).id))
                continue;
            Transaction& t = m_data.transactions[i];
            t.category = category;
            t.subcategory.clear();
            touched.insert(t.id);
        }
    }
    changed(DocumentChange::transactions({}, {}, std::move(touched)));
}

// ---------------------------------------------------------------- folders

QString AppStore::backupsDir() const
{
    QString dir = m_locations.backupsDir();
    fileops::ensureDir(dir); // a failure shows when the folder is used
    return dir;
}

QString AppStore::dataFilePath() const
{
    if (const auto sync = m_syncFolder->folder())
        return QDir(*sync).filePath(QStringLiteral("data.json"));
    return m_locations.localDataFile();
}

// ---------------------------------------------------------------- loading

void AppStore::loadAtStart()
{
    const QString path = dataFilePath();
    LoadOutcome outcome = m_file->load(path, Clock::now());
    if (outcome.data)
        outcome.data = prepared(std::move(*outcome.data));
    applyLoaded(std::move(outcome), path);
}

void AppStore::startLoading()
{
    m_loading = true;
    const QString path = dataFilePath();
    const QDateTime now = Clock::now();
    std::shared_ptr<DocumentFile> file = m_file;
    std::shared_ptr<SecretStore> secrets = m_secretsService->secretStore();
    struct Loaded
    {
        LoadOutcome outcome;
        std::optional<Result<SecretMap>> secrets;
    };
    // Handed over in a holder the GUI thread empties, so the future keeps no share of the list.
    QtConcurrent::run(m_pool.get(), [file, path, now, secrets] {
        // The keys are read beside the decode on a thread of their own: a keyring answers over
        // D-Bus, or only at its time-out, and the GUI thread must not wait for it. Nothing can
        // reach an AI service before the load ends, so no call runs without its key.
        QFuture<Result<SecretMap>> keys =
            QtConcurrent::run([secrets] { return secrets->readAll(secretSettingKeys()); });
        auto loaded = std::make_shared<Loaded>(Loaded{file->load(path, now), std::nullopt});
        if (loaded->outcome.data)
            loaded->outcome.data = prepared(std::move(*loaded->outcome.data));
        loaded->secrets = keys.result();
        return loaded;
    }).then(this, [this, path](const std::shared_ptr<Loaded>& loaded) {
        finishLoading(std::move(loaded->outcome), std::move(*loaded->secrets), path);
    });
}

void AppStore::finishLoading(LoadOutcome outcome, Result<SecretMap> storedSecrets, const QString& path)
{
    m_loading = false;
    {
        ChangeBatch batch(*this);
        applyLoaded(std::move(outcome), path, std::move(storedSecrets));
        runStartupSteps();
    }
    emit loadingFinished();
}

void AppStore::runStartupSteps()
{
    m_rates->ensureBaseRate();
    m_recurring->processRecurring();
    m_ai->maybeGenerateMonthlyReport();
}

void AppStore::applyLoaded(LoadOutcome outcome, const QString& path, std::optional<Result<SecretMap>> storedSecrets)
{
    SecretMap fromFile;
    if (outcome.data) {
        m_data = std::move(*outcome.data);
        m_txInOrder.reset();
        if (!transactionsInOrder())
            sortTx(); // put in order while loading; this only checks it
        fromFile = secretsOf(m_data.settings);
        blankSecrets(m_data.settings);
        changed();
    }
    if (storedSecrets)
        m_secretsService->use(*storedSecrets);
    else
        m_secretsService->load();
    SecretMap found;
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it) {
        if (!it.value().isEmpty())
            found.insert(it.key(), it.value());
    }
    m_secretsService->migrate(found);

    if (outcome.keepAsideError) {
        setLastError(QStringLiteral("The data file could not be read, and a copy of it could not be kept (%1). "
                                    "It will not be overwritten.")
                         .arg(outcome.keepAsideError->description()));
    } else if (!outcome.keptAside.isEmpty()) {
        setLastError(keptAsideMessage(outcome.keptAside, outcome.faults));
    } else if (outcome.error) {
        setLastError(QStringLiteral("The data file %1 could not be read (%2). It will not be overwritten.")
                         .arg(fileName(path), outcome.error->description()));
    }
}

// ---------------------------------------------------------------- saving

void AppStore::enqueue(std::function<void()> job)
{
    m_pool->start(std::move(job));
}

void AppStore::saveNow()
{
    m_saveTimer.stop();
    if (!ownsInstance() || m_loading)
        return; // a second instance never writes the folder another one owns; nothing is in yet
    if (m_syncBusy) {
        m_saveAfterSync = true;
        return;
    }
    m_secretsService->persistChanged();

    SaveRequest request;
    request.revision = m_revision;
    request.snapshot = m_data; // implicitly shared lists: cheap
    request.dataFile = dataFilePath();
    request.backupsDir = backupsDir();
    request.today = Clock::today();
    request.now = Clock::now();
    request.createFolder = !m_syncFolder->folder().has_value();
    request.keepSecrets = m_secretsService->unsecured();
    request.scrubSecrets = m_secretsService->scrubPending();
    m_requestedRevision = m_revision;
    ++m_savesInFlight;

    const quint64 generation = m_locationGeneration;
    std::shared_ptr<DocumentFile> file = m_file;
    auto held = std::make_shared<SaveRequest>(std::move(request));
    QtConcurrent::run(m_pool.get(), [file, held] {
        // The document file keeps what it wrote as the base of later merges: a copy of its own,
        // taken here, so the GUI thread's next edit finds its list unshared and copies nothing.
        SaveRequest request = std::move(*held);
        held->snapshot = AppData();
        request.snapshot = unshared(std::move(request.snapshot));
        auto saved = std::make_shared<SavedState>();
        saved->outcome = file->save(request);
        if (saved->outcome.merged) {
            saved->outcome.merged = unshared(std::move(*saved->outcome.merged));
            saved->change = DocumentChange::between(request.snapshot, *saved->outcome.merged);
        }
        return saved;
    }).then(this, [this, generation](const std::shared_ptr<SavedState>& saved) {
        applySaveOutcome(std::move(saved->outcome), saved->change, generation);
    });
}

void AppStore::applySaveOutcome(SaveOutcome outcome, const DocumentChange& mergedChange, quint64 generation)
{
    --m_savesInFlight;
    if (outcome.error) {
        m_lastSaveFailed = true;
        setLastError(QStringLiteral("Save failed: ") + outcome.error->description());
        emit saveFinished(false);
        return;
    }
    m_lastSaveFailed = false;
    if (outcome.scrubbed)
        m_secretsService->scrubDone();
    if (!outcome.keptAside.isEmpty())
        setLastError(keptAsideMessage(outcome.keptAside, outcome.keptAsideFaults));
    if (outcome.merged && generation == m_locationGeneration && outcome.revision == m_revision) {
        // Show what is on disk now: both sides' changes. It is already written, so no new save.
        AppData merged = std::move(*outcome.merged);
        applySecrets(merged.settings, secretsOf(m_data.settings));
        m_data = std::move(merged);
        ++m_revision;
        m_txInOrder.reset();
        DocumentChange change = mergedChange.isEmpty() ? DocumentChange::of(DocumentChange::Settings) : mergedChange;
        if (!transactionsInOrder()) {
            // What the other side added sits where it wrote it; rows move, so the list counts as changed.
            sortTx();
            change.merge(DocumentChange::of(DocumentChange::Transactions));
        }
        m_requestedRevision = m_revision;
        m_pending.merge(change);
        if (m_batchDepth == 0)
            announce(false);
        std::shared_ptr<DocumentFile> file = m_file;
        const quint64 job = outcome.job;
        enqueue([file, job] { file->absorbed(job); });
    }
    // Otherwise the document changed meanwhile; its pending save merges the disk version again.
    if (!outcome.foundSecrets.isEmpty())
        m_secretsService->migrate(outcome.foundSecrets);
    emit saveFinished(true);
}

void AppStore::flushForQuit()
{
    if (m_saveTimer.isActive() || hasUnsavedChanges() || m_saveAfterSync || m_lastSaveFailed) {
        m_syncBusy = false;
        saveNow();
    }
    m_pool->waitForDone();
}

void AppStore::installQuitHandlers()
{
    if (m_quitWatcher)
        return;
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppStore::flushForQuit);
    m_quitWatcher = new QuitWatcher(this);
    connect(m_quitWatcher, &QuitWatcher::quitRequested, this, [this](int) {
        flushForQuit();
        QCoreApplication::quit();
    });
}

// ---------------------------------------------------------------- moving the data file

void AppStore::finishSyncOperation()
{
    setSyncBusy(false);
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
    SecretMap found = secretsOf(doc.settings);
    applySecrets(doc.settings, inMemory);
    m_data = std::move(doc);
    m_txInOrder.reset();
    if (!transactionsInOrder())
        sortTx();
    for (auto it = found.begin(); it != found.end();) {
        if (it.value().isEmpty() || !inMemory.value(it.key()).isEmpty())
            it = found.erase(it);
        else
            ++it;
    }
    changed();
    m_secretsService->migrate(found);
}

// ---------------------------------------------------------------- published state

namespace {

// Published values announce only real changes, so views redraw once per change.
template <typename T>
bool assignIfChanged(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void AppStore::setTxDrilldown(const std::optional<TxDrilldown>& value)
{
    if (assignIfChanged(m_txDrilldown, value))
        emit txDrilldownChanged();
}

void AppStore::setSyncStatus(const std::optional<QString>& value)
{
    if (assignIfChanged(m_syncStatus, value))
        emit syncStatusChanged();
}

void AppStore::setUndoBanner(const std::optional<QString>& value)
{
    if (assignIfChanged(m_undoBanner, value))
        emit undoBannerChanged();
}

void AppStore::setGoogleStatus(const std::optional<QString>& value)
{
    if (assignIfChanged(m_googleStatus, value))
        emit googleStatusChanged();
}

void AppStore::setLastError(const std::optional<QString>& value)
{
    // Announced also when the same text comes again, so a repeated failure shows again.
    m_lastError = value;
    emit lastErrorChanged();
}

void AppStore::setAiDescribeBusy(bool value)
{
    if (assignIfChanged(m_aiDescribeBusy, value))
        emit aiDescribeBusyChanged();
}

void AppStore::setImageFetchBusy(bool value)
{
    if (assignIfChanged(m_imageFetchBusy, value))
        emit imageFetchBusyChanged();
}

void AppStore::setLogoFetchBusy(bool value)
{
    if (assignIfChanged(m_logoFetchBusy, value))
        emit logoFetchBusyChanged();
}

void AppStore::setCategorizingBusy(bool value)
{
    if (assignIfChanged(m_categorizingBusy, value))
        emit categorizingBusyChanged();
}

void AppStore::setPricesBusy(bool value)
{
    if (assignIfChanged(m_pricesBusy, value))
        emit pricesBusyChanged();
}

void AppStore::setGoogleBusy(bool value)
{
    if (assignIfChanged(m_googleBusy, value))
        emit googleBusyChanged();
}

void AppStore::setSyncBusy(bool value)
{
    if (assignIfChanged(m_syncBusy, value))
        emit syncBusyChanged();
}

} // namespace kv
