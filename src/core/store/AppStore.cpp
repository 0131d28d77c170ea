#include "store/AppStore.h"

#include "model/Clock.h"
#include "store/DocumentFile.h"
#include "store/FileOps.h"
#include "store/InstanceLock.h"
#include "store/QuitWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

AppStore::AppStore(QObject* parent)
    : AppStore(Options(), parent)
{
}

AppStore::AppStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_locations(m_options.locations)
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
    loadAtStart();
    ensureBaseRate();
    processRecurring();
    maybeGenerateMonthlyReport();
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
    m_data = std::move(data);
    changed();
}

void AppStore::edit(const std::function<void(AppData&)>& change)
{
    change(m_data);
    changed();
}

void AppStore::changed()
{
    ++m_revision;
    emit dataChanged();
    if (ownsInstance())
        m_saveTimer.start();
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
    const LoadOutcome outcome = m_file->load(path, Clock::now());
    applyLoaded(outcome, path);
}

void AppStore::applyLoaded(const LoadOutcome& outcome, const QString& path)
{
    SecretMap fromFile;
    if (outcome.data) {
        m_data = *outcome.data;
        fromFile = secretsOf(m_data.settings);
        blankSecrets(m_data.settings);
        changed();
    }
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
    auto stored = m_secrets->readAll(secretSettingKeys());
    if (!stored) {
        setLastError(QStringLiteral("Could not read the stored keys: ") + stored.error().description());
        return;
    }
    m_persistedSecrets = stored.value();
    if (!stored.value().isEmpty()) {
        applySecrets(m_data.settings, stored.value());
        changed();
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
        changed();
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
    if (!ownsInstance())
        return; // a second instance never writes the folder another one owns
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
    QtConcurrent::run(m_pool.get(), [file, request = std::move(request)] {
        return file->save(request);
    }).then(this, [this, generation](const SaveOutcome& outcome) { applySaveOutcome(outcome, generation); });
}

void AppStore::applySaveOutcome(const SaveOutcome& outcome, quint64 generation)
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
        AppData merged = *outcome.merged;
        applySecrets(merged.settings, secretsOf(m_data.settings));
        m_data = std::move(merged);
        ++m_revision;
        m_requestedRevision = m_revision;
        emit dataChanged();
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
