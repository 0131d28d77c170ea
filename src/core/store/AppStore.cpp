#include "core/store/AppStore.h"

#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AIOperations.h"
#include "core/store/CategoryRules.h"
#include "core/store/DocumentFile.h"
#include "core/store/DocumentLoad.h"
#include "core/store/FileOps.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/LedgerNotices.h"
#include "core/store/LogoService.h"
#include "core/store/Navigation.h"
#include "core/store/PricesService.h"
#include "core/store/RatesService.h"
#include "core/store/RecurringPoster.h"
#include "core/store/SecretsService.h"
#include "core/store/StoredFiles.h"
#include "core/store/SyncFolderService.h"
#include "core/store/TransactionOrder.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// False (and nothing may change) while a background load runs.
bool mayChange(bool loading)
{
    if (loading)
        qWarning("The document is still loading; the change was refused.");
    return !loading;
}

// The base currency is worth 1 of itself, whatever a document read from disk says.
void keepBaseRate(AppData& doc)
{
    doc.fxRates.insert(doc.settings.baseCurrency, 1.0);
}

} // namespace

AppStore::AppStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_locations(m_options.locations)
{
    m_defaults = m_locations.userDefaultsFile.isEmpty() ? std::make_unique<UserDefaults>()
                                                        : std::make_unique<UserDefaults>(m_locations.userDefaultsFile);
    // A save past a file-size limit is a failed save the user is told of, not the end of the program.
    fileops::failWritesPastTheFileSizeLimit();
    fileops::ensureDir(m_locations.dataDirectory);
    std::shared_ptr<SecretStore> secretStore =
        m_options.secrets ? m_options.secrets
                          : std::make_shared<FileSecretStore>(
                                QDir(m_locations.dataDirectory).filePath(QStringLiteral("secrets.json")));
    const int timeout = m_options.networkTimeoutMs;
    m_secretsService = std::make_unique<SecretsService>(*this, std::move(secretStore));
    m_saves =
        std::make_unique<SaveQueue>(*this, static_cast<DiskDocumentOwner&>(*this), *m_secretsService, m_locations,
                                    *m_defaults, SaveQueue::Options{m_options.saveDelayMs, m_options.singleInstance});
    m_google = std::make_unique<GoogleContactsService>(*this, m_saves->size());
    m_syncFolder = std::make_unique<SyncFolderService>(*this, *m_saves, m_locations, *m_defaults);
    const int deadline = m_options.requestDeadlineMs;
    m_rates = std::make_unique<RatesService>(*this, timeout, deadline);
    m_prices = std::make_unique<PricesService>(*this, *m_rates, timeout, deadline);
    m_logos = std::make_unique<LogoService>(*this, m_locations.logosDir(), timeout, deadline);
    m_files = std::make_unique<StoredFiles>(*this, m_locations.attachmentsDir(), timeout, deadline);
    m_rules = std::make_unique<CategoryRules>(*this);
    m_ai = std::make_unique<AIOperations>(*this, *m_secretsService, *m_rates, *m_rules);
    m_recurring = std::make_unique<RecurringPoster>(*this);
    m_notices = std::make_unique<LedgerNotices>(*this);
    m_navigation = std::make_unique<Navigation>();

    money::useGroupedLocale();
    const QString path = m_saves->dataFilePath();
    DocumentLoad load(
        m_saves->file(), m_secretsService->secretStore(), path,
        DocumentLoad::Leftovers{m_locations.backupsDir(), m_saves->instanceLock() && m_saves->ownsInstance()});
    if (!m_options.loadInBackground) {
        applyLoaded(load.now(Clock::now()), path);
        return;
    }
    m_loading = true;
    load.inBackground(m_saves->pool(), this, Clock::now(), [this, path](LoadedDocument loaded) {
        m_loading = false;
        applyLoaded(std::move(loaded), path);
        emit loadingFinished();
    });
}

AppStore::~AppStore() = default;

// ---------------------------------------------------------------- the document

void AppStore::setData(AppData data)
{
    if (!mayChange(m_loading))
        return;
    // A list still shared with the one held is the same list: only the others changed.
    DocumentChange change = DocumentChange::of(DocumentChange::differingParts(m_data, data));
    if (change.isEmpty())
        change = DocumentChange::of(DocumentChange::Settings); // still announced and saved
    m_data = std::move(data);
    changed(change);
}

void AppStore::edit(DocumentChange::Parts parts, const std::function<void(AppData&)>& change)
{
    if (!mayChange(m_loading))
        return;
    change(m_data);
    changed(DocumentChange::of(parts));
}

bool AppStore::editTracked(const std::function<std::optional<DocumentChange>(AppData&)>& change)
{
    if (!mayChange(m_loading))
        return false;
    if (std::optional<DocumentChange> touched = change(m_data))
        changed(*touched);
    return true;
}

void AppStore::changed(const DocumentChange& change)
{
    ++m_revision;
    if (change.touches(DocumentChange::Transactions) && !change.transactionsExact())
        m_ledger.forgetOrder();
    if (change.isDerivedInBulk())
        m_saves->markDerivedInBulk(m_data, change.changedTransactions(), m_revision);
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
    if (scheduleSave)
        m_saves->schedule();
}

void AppStore::setLastError(const std::optional<QString>& value)
{
    // Announced also when the same text comes again, so a repeated failure shows again.
    m_lastError = value;
    emit lastErrorChanged();
}

// ---------------------------------------------------------------- transactions

bool AppStore::transactionsInOrder() const
{
    return m_ledger.inOrder();
}

void AppStore::ledgerChanged(const DocumentChange& change)
{
    // The list's own writes keep it newest first whatever the change names.
    const bool inOrder = m_ledger.isKnownInOrder();
    changed(change);
    if (inOrder)
        m_ledger.markInOrder();
}

Status AppStore::makeRoomFor(qint64 addedBytes)
{
    Status room = m_saves->size().allows(addedBytes);
    if (room)
        m_saves->size().grew(m_revision, addedBytes);
    return room;
}

void AppStore::addTransactions(TransactionList transactions)
{
    if (mayChange(m_loading))
        ledgerChanged(m_ledger.add(std::move(transactions)));
}

void AppStore::addTransactions(TransactionList transactions, txorder::PreparedInsert insert)
{
    if (!mayChange(m_loading))
        return;
    if (!txorder::isSameList(m_data.transactions, insert.base)) {
        // Changed since the merge: put in among the rows as they are now.
        m_saves->discardTransactions({std::move(insert.base), std::move(insert.merged)});
        addTransactions(std::move(transactions));
        return;
    }
    // One swap: the rows are all in, or (before it) none are. The list it replaces, the batch the
    // merged list holds copies of, and the worker's share are freed on the save thread.
    TransactionList old = std::exchange(m_data.transactions, std::move(insert.merged));
    m_saves->discardTransactions({std::move(old), std::move(insert.base), std::move(transactions)});
    m_ledger.markInOrder();
    DocumentChange change = DocumentChange::transactions(std::move(insert.added), {}, {});
    change.setTransactionsKeptAbove(insert.firstAt);
    changed(change);
}

void AppStore::add(const Transaction& tx)
{
    if (!mayChange(m_loading))
        return;
    ChangeBatch batch(*this);
    addTransactions({tx});
    m_rules->applyRoundUp(tx);
}

RecordWrite AppStore::update(const Transaction& tx)
{
    if (!mayChange(m_loading))
        return RecordWrite::Refused;
    const std::optional<DocumentChange> change = m_ledger.update(tx);
    if (!change)
        return RecordWrite::Gone;
    ledgerChanged(*change);
    return RecordWrite::Written;
}

TransactionList AppStore::deleteTransactions(const QSet<QUuid>& ids, qsizetype near)
{
    if (!mayChange(m_loading))
        return {};
    TransactionList removed;
    // Announced also when nothing matched: a save is scheduled all the same.
    ledgerChanged(m_ledger.remove(ids, removed, near));
    return removed;
}

void AppStore::bulkRecategorize(const QSet<QUuid>& ids, const QString& category)
{
    if (mayChange(m_loading))
        ledgerChanged(m_ledger.recategorize(ids, category));
}

// ---------------------------------------------------------------- loading

void AppStore::applyLoaded(LoadedDocument loaded, const QString& path)
{
    LoadOutcome& outcome = loaded.outcome;
    // A file there that was not read (too large, unreadable, a failure while reading) is not
    // replaced, so a save of the start-up steps alone could only fail and hide why: the first
    // change the user makes arms it.
    ChangeBatch batch(*this, !outcome.error && !outcome.keepAsideError);
    if (outcome.data) {
        m_data = std::move(*outcome.data);
        m_ledger.putInOrder(); // put in order while loading; this only checks it
        changed();
        m_saves->size().known(m_revision, outcome.layoutBytes >= 0 ? outcome.layoutBytes : fileops::stamp(path).size);
    }
    if (loaded.secrets)
        m_secretsService->use(*loaded.secrets);
    else
        m_secretsService->load();
    m_secretsService->migrate(loaded.keysInFile);

    if (const std::optional<QString> message = DocumentLoad::message(outcome, path))
        setLastError(*message);

    // The start-up steps, announced with the document as one change.
    edit(DocumentChange::FxRates, keepBaseRate);
    if (loaded.recurring && outcome.data)
        m_recurring->takeLoaded(*loaded.recurring);
    else
        m_recurring->processRecurring();
    m_ai->maybeGenerateMonthlyReport();
    // Not read, and its bytes not kept aside either: the file stays as it is.
    m_saves->loaded((outcome.error && outcome.keptAside.isEmpty()) || outcome.keepAsideError);
}

void AppStore::takeFromDisk(AppData doc, const DocumentChange& change, bool save, bool inOrder)
{
    applySecrets(doc.settings, secretsOf(m_data.settings));
    m_saves->discard(std::exchange(m_data, std::move(doc)));
    DocumentChange touched = change;
    if (save) {
        // Read from disk as another program wrote it.
        keepBaseRate(m_data);
    }
    // What the other side added sits where it wrote it; rows move, so the list counts as changed.
    if (inOrder)
        m_ledger.markInOrder();
    else if (m_ledger.putInOrder())
        touched.merge(DocumentChange::of(DocumentChange::Transactions));
    if (save) {
        changed(touched);
        return;
    }
    // Already written: announced, not saved again.
    ++m_revision;
    m_pending.merge(touched);
    if (m_batchDepth == 0)
        announce(false);
}

} // namespace kv
