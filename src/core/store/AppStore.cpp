#include "core/store/AppStore.h"

#include "core/model/Clock.h"
#include "core/store/DocumentFile.h"
#include "core/store/FileOps.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/InstanceLock.h"
#include "core/store/QuitWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkAccessManager>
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
    m_secrets = m_options.secrets ? m_options.secrets
                                  : std::make_shared<FileSecretStore>(
                                        QDir(m_locations.dataDirectory).filePath(QStringLiteral("secrets.json")));
    m_file = std::make_shared<DocumentFile>(DocumentFile::lockFileIn(m_locations.dataDirectory));
    m_pool = std::make_unique<QThreadPool>();
    m_pool->setMaxThreadCount(1); // saves run one after another, in the order they were asked for
    if (m_options.singleInstance)
        m_instance = std::make_unique<InstanceLock>(m_locations.dataDirectory);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(m_options.saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppStore::saveNow);

    useGroupedMoneyLocale();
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
    if (!doc.transactions.isDetached())
        doc.transactions = QList<Transaction>(doc.transactions.cbegin(), doc.transactions.cend());
    return doc;
}

// ---------------------------------------------------------------- folders

QString AppStore::backupsDir() const
{
    const QString dir = m_locations.backupsDir();
    fileops::ensureDir(dir); // a failure shows when the folder is used
    return dir;
}

std::optional<QString> AppStore::syncDirectory() const
{
    const QString dir = m_defaults->syncDir();
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

QString AppStore::dataFilePath() const
{
    if (const auto sync = syncDirectory())
        return QDir(*sync).filePath(QStringLiteral("data.json"));
    return m_locations.localDataFile();
}

// ---------------------------------------------------------------- loading

void AppStore::loadAtStart()
{
    const QString path = dataFilePath();
    LoadOutcome outcome = m_file->load(path, Clock::now());
    if (outcome.data)
        outcome.data = unshared(std::move(*outcome.data));
    applyLoaded(std::move(outcome), path);
}

void AppStore::startLoading()
{
    m_loading = true;
    const QString path = dataFilePath();
    const QDateTime now = Clock::now();
    std::shared_ptr<DocumentFile> file = m_file;
    std::shared_ptr<SecretStore> secrets = m_secrets;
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
            loaded->outcome.data = unshared(std::move(*loaded->outcome.data));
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
    ensureBaseRate();
    processRecurring();
    maybeGenerateMonthlyReport();
}

void AppStore::applyLoaded(LoadOutcome outcome, const QString& path, std::optional<Result<SecretMap>> storedSecrets)
{
    SecretMap fromFile;
    if (outcome.data) {
        m_data = std::move(*outcome.data);
        m_txInOrder.reset();
        // Another program may have appended out of order; the screens read the list newest first.
        if (!transactionsInOrder())
            sortTx();
        fromFile = secretsOf(m_data.settings);
        blankSecrets(m_data.settings);
        changed();
    }
    if (storedSecrets)
        useStoredSecrets(*storedSecrets);
    else
        loadSecrets();
    SecretMap found;
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it) {
        if (!it.value().isEmpty())
            found.insert(it.key(), it.value());
    }
    migrateSecrets(found);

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

// ---------------------------------------------------------------- secrets

void AppStore::loadSecrets()
{
    useStoredSecrets(m_secrets->readAll(secretSettingKeys()));
}

void AppStore::useStoredSecrets(const Result<SecretMap>& stored)
{
    if (!stored) {
        setLastError(QStringLiteral("Could not read the stored keys: ") + stored.error().description());
        return;
    }
    m_persistedSecrets = stored.value();
    if (!stored.value().isEmpty()) {
        applySecrets(m_data.settings, stored.value());
        changed(DocumentChange::of(DocumentChange::Settings));
    }
}

void AppStore::migrateSecrets(const SecretMap& found)
{
    if (!found.isEmpty())
        m_scrubSecrets = true;
    // A file written before the keys moved out of it: keep each key the secret store lacks.
    bool any = false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!m_persistedSecrets.value(it.key()).isEmpty())
            continue;
        SecretMap one{{it.key(), it.value()}};
        applySecrets(m_data.settings, one);
        any = true;
    }
    if (any) {
        persistChangedSecrets();
        changed(DocumentChange::of(DocumentChange::Settings));
    }
}

void AppStore::persistChangedSecrets()
{
    const SecretMap current = secretsOf(m_data.settings);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (m_persistedSecrets.value(it.key()) == it.value())
            continue;
        const Status written = m_secrets->write(it.key(), it.value());
        if (!written) {
            setLastError(QStringLiteral("Could not store the keys securely: ") + written.error().description());
            continue;
        }
        if (it.value().isEmpty())
            m_persistedSecrets.remove(it.key());
        else
            m_persistedSecrets.insert(it.key(), it.value());
    }
}

SecretMap AppStore::unsecuredSecrets() const
{
    SecretMap unsecured;
    const SecretMap current = secretsOf(m_data.settings);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (!it.value().isEmpty() && m_persistedSecrets.value(it.key()) != it.value())
            unsecured.insert(it.key(), it.value());
    }
    return unsecured;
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
    persistChangedSecrets();

    SaveRequest request;
    request.revision = m_revision;
    request.snapshot = m_data; // implicitly shared lists: cheap
    request.dataFile = dataFilePath();
    request.backupsDir = backupsDir();
    request.today = Clock::today();
    request.now = Clock::now();
    request.createFolder = !syncDirectory().has_value();
    request.keepSecrets = unsecuredSecrets();
    request.scrubSecrets = m_scrubSecrets;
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
        m_scrubSecrets = false;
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
        migrateSecrets(outcome.foundSecrets);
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

QNetworkAccessManager* AppStore::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setTransferTimeout(m_options.networkTimeoutMs);
    }
    return m_network;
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
