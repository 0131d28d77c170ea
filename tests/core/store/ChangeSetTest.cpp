#include "StoreTestSupport.h"
#include "core/model/Clock.h"
#include "core/store/RatesService.h"
#include "core/store/RecurringPoster.h"
#include "core/store/SecretsService.h"
#include "core/store/SyncFolderService.h"
#include "core/store/TransactionOrder.h"

#include "core/store/DocumentFile.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

class ChangeSets : public StoreFixture
{
protected:
    void SetUp() override { open(60000); }

    // A store over the fixture's folder whose announcements are recorded.
    void open(int saveDelayMs)
    {
        store.reset(); // the folder's instance lock goes first
        store = makeStore(saveDelayMs);
        changes.clear();
        dataChanges = 0;
        QObject::connect(store.get(), &AppStore::documentChanged, store.get(),
                         [this](const DocumentChange& change) { changes.append(change); });
        QObject::connect(store.get(), &AppStore::documentChanged, store.get(), [this] { ++dataChanges; });
    }

    // Three transactions, newest first, and the record of announcements cleared.
    void seed()
    {
        for (int i = 0; i < 3; ++i)
            store->add(makeTx(QStringLiteral("T%1").arg(i), kNoon.addDays(-i)));
        changes.clear();
        dataChanges = 0;
    }
    QUuid idAt(int i) const { return store->data().transactions.at(i).id; }

    std::unique_ptr<AppStore> store;
    QList<DocumentChange> changes;
    int dataChanges = 0;
};

struct Expected
{
    DocumentChange::Parts parts;
    bool exact;
    qsizetype added;
    qsizetype removed;
    qsizetype changed;
};

} // namespace

TEST_F(ChangeSets, EachOperationAnnouncesOnceWhatItTouched)
{
    struct Case
    {
        const char* name;
        std::function<void(AppStore&, const QList<QUuid>&)> run;
        Expected expected;
    };
    const DocumentChange::Parts tx = DocumentChange::Transactions;
    const QList<Case> cases = {
        {"add",
         [](AppStore& s, const QList<QUuid>&) { s.add(makeTx(QStringLiteral("N"), kNoon)); },
         {tx, true, 1, 0, 0}},
        {"update",
         [](AppStore& s, const QList<QUuid>&) {
             Transaction t = s.data().transactions.at(1);
             t.date = kNoon.addDays(9);
             s.update(t);
         },
         {tx, true, 0, 0, 1}},
        {"delete",
         [](AppStore& s, const QList<QUuid>& ids) {
             s.deleteTransactions({ids.at(0), ids.at(2)});
         },
         {tx, true, 0, 2, 0}},
        {"delete nothing", [](AppStore& s, const QList<QUuid>&) { s.deleteTransactions({}); }, {tx, true, 0, 0, 0}},
        {"undo",
         [](AppStore& s, const QList<QUuid>& ids) {
             s.notices().deleteWithUndo({ids.at(1)});
             s.notices().undoDelete();
         },
         {tx, true, 1, 1, 0}},
        {"recategorise",
         [](AppStore& s, const QList<QUuid>& ids) { s.bulkRecategorize({ids.at(0)}, QStringLiteral("X")); },
         {tx, true, 0, 0, 1}},
        {"import",
         [](AppStore& s, const QList<QUuid>&) {
             s.addTransactions({makeTx(QStringLiteral("A"), kNoon), makeTx(QStringLiteral("B"), kNoon.addDays(-7))});
         },
         {tx, true, 2, 0, 0}},
        {"base currency",
         [](AppStore& s, const QList<QUuid>&) {
             s.rates().changeBaseCurrency(s.data().settings.baseCurrency, RatesService::Refresh::WhenUnknown, nullptr,
                                          {});
         },
         {DocumentChange::Parts(DocumentChange::FxRates) | DocumentChange::Settings, false, 0, 0, 0}},
        {"scoped edit",
         [](AppStore& s, const QList<QUuid>&) {
             s.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ama"); });
         },
         {DocumentChange::Settings, false, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(60000);
        seed();
        const QList<QUuid> ids{idAt(0), idAt(1), idAt(2)};
        const quint64 before = store->revision();
        c.run(*store, ids);
        ASSERT_FALSE(changes.isEmpty());
        // Undo is two operations; every other case is one announcement.
        EXPECT_EQ(changes.size(), std::string(c.name) == "undo" ? 2 : 1);
        EXPECT_EQ(dataChanges, changes.size());
        DocumentChange all = changes.first();
        for (qsizetype i = 1; i < changes.size(); ++i)
            all.merge(changes.at(i));
        EXPECT_EQ(all.parts(), c.expected.parts);
        EXPECT_EQ(all.transactionsExact(), c.expected.exact);
        EXPECT_EQ(all.addedTransactions().size(), c.expected.added);
        EXPECT_EQ(all.removedTransactions().size(), c.expected.removed);
        EXPECT_EQ(all.changedTransactions().size(), c.expected.changed);
        EXPECT_EQ(changes.first().fromRevision(), before);
        EXPECT_EQ(changes.last().toRevision(), store->revision());
        EXPECT_EQ(store->lastChange().toRevision(), store->revision());
    }
}

TEST_F(ChangeSets, SetDataNamesOnlyTheListsThatAreNoLongerTheSame)
{
    seed();
    AppData next = store->data();
    next.holdings.append(Holding{});
    store->setData(next);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).parts(), DocumentChange::Parts(DocumentChange::Holdings));

    changes.clear();
    AppData other = store->data();
    other.transactions[0].note = QStringLiteral("changed elsewhere");
    store->setData(other);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.at(0).touches(DocumentChange::Transactions));
    EXPECT_FALSE(changes.at(0).transactionsExact()) << "a list that is not the same one may have changed anyhow";
}

TEST_F(ChangeSets, AddWithRoundUpIsOneAnnouncementNamingTheGoal)
{
    SavingsGoal goal;
    store->edit(DocumentChange::Goals | DocumentChange::Settings, [&](AppData& d) {
        d.goals = {goal};
        d.settings.roundUpEnabled = true;
        d.settings.roundUpGoalID = goal.id;
    });
    changes.clear();
    dataChanges = 0;
    store->add(makeTx(QStringLiteral("Coffee"), kNoon, 3.4));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(dataChanges, 1);
    EXPECT_TRUE(changes.at(0).touches(DocumentChange::Goals));
    EXPECT_TRUE(changes.at(0).transactionsExact());
    EXPECT_GT(store->data().goals.at(0).saved, 0.5);
}

TEST_F(ChangeSets, RecurringPostingsAreNamedById)
{
    seed();
    RecurringRule rule;
    rule.name = QStringLiteral("Rent");
    rule.amount = 900;
    rule.nextDate = Clock::now().addDays(-40);
    rule.frequency = RecurFrequency::Monthly;
    store->edit(DocumentChange::Recurring, [&](AppData& d) { d.recurring = {rule}; });
    changes.clear();
    const qsizetype before = store->data().transactions.size();
    const int posted = store->recurring().processRecurring();
    ASSERT_GE(posted, 1);
    ASSERT_EQ(changes.size(), 1);
    const DocumentChange& change = changes.at(0);
    EXPECT_TRUE(change.transactionsExact());
    EXPECT_TRUE(change.touches(DocumentChange::Recurring));
    EXPECT_EQ(change.addedTransactions().size(), posted);
    EXPECT_EQ(store->data().transactions.size(), before + posted);
    for (const Transaction& t : store->data().transactions)
        EXPECT_EQ(change.addedTransactions().contains(t.id), t.payee == QStringLiteral("Rent"))
            << t.payee.toStdString();
}

// The operations place transactions exactly where appending and a stable sort would, also among
// equal instants and in a list that was read in another order.
TEST_F(ChangeSets, OrderEqualsAppendAndStableSortForRandomOperations)
{
    QRandomGenerator rng(7);
    QList<Transaction> reference;
    const auto sortReference = [&] {
        std::stable_sort(reference.begin(), reference.end(),
                         [](const Transaction& a, const Transaction& b) { return a.date > b.date; });
    };
    // Few distinct instants, so equal dates are common; the start is deliberately out of order.
    const auto anyDate = [&] { return kNoon.addSecs(3600 * qint64(rng.bounded(6))); };
    QList<Transaction> start;
    for (int i = 0; i < 12; ++i)
        start.append(makeTx(QStringLiteral("S%1").arg(i), anyDate()));
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = start; });
    reference = start;
    QList<Transaction> lastDeleted;

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const TransactionList& txs = store->data().transactions;
        switch (rng.bounded(6)) {
        case 0: {
            const Transaction t = makeTx(QStringLiteral("A%1").arg(step), anyDate());
            store->add(t);
            reference.append(t);
            sortReference();
            break;
        }
        case 1: {
            if (txs.isEmpty())
                break;
            Transaction t = txs.at(rng.bounded(int(txs.size())));
            t.date = anyDate();
            t.note = QString::number(step);
            store->update(t);
            for (Transaction& r : reference) {
                if (r.id == t.id) {
                    r = t;
                    break;
                }
            }
            sortReference();
            break;
        }
        case 2: {
            QSet<QUuid> ids;
            for (int k = 0; k < 2 && !txs.isEmpty(); ++k)
                ids.insert(txs.at(rng.bounded(int(txs.size()))).id);
            store->notices().deleteWithUndo(ids);
            lastDeleted.clear();
            for (const Transaction& r : std::as_const(reference)) {
                if (ids.contains(r.id))
                    lastDeleted.append(r);
            }
            reference.removeIf([&](const Transaction& r) { return ids.contains(r.id); });
            break;
        }
        case 3:
            store->notices().undoDelete();
            reference.append(lastDeleted);
            if (!lastDeleted.isEmpty())
                sortReference();
            lastDeleted.clear();
            break;
        case 4: {
            QList<Transaction> batch;
            for (int k = 0; k < 3; ++k)
                batch.append(makeTx(QStringLiteral("I%1-%2").arg(step).arg(k), anyDate()));
            store->addTransactions(batch);
            reference.append(batch);
            sortReference();
            break;
        }
        case 5:
            if (!txs.isEmpty()) {
                const QUuid id = txs.at(rng.bounded(int(txs.size()))).id;
                store->bulkRecategorize({id}, QStringLiteral("C%1").arg(step));
                for (Transaction& r : reference) {
                    if (r.id == id) {
                        r.category = QStringLiteral("C%1").arg(step);
                        r.subcategory.clear();
                    }
                }
            }
            break;
        }
        ASSERT_EQ(store->data().transactions, reference);
    }
}

// What another program wrote comes in naming the transactions it changed, so the ledger and the
// figures follow those rows instead of starting over: merged by the next save, or read again by
// Reload from sync.
TEST_F(ChangeSets, AMergeWithTheFileOnDiskNamesTheTransactionsItChanged)
{
    enum class Route
    {
        MergedBySave,
        Reloaded,
    };
    for (Route route : {Route::MergedBySave, Route::Reloaded}) {
        SCOPED_TRACE(route == Route::MergedBySave ? "merged by a save" : "reloaded");
        store.reset(); // the folder's instance lock goes with it
        QFile::remove(localFile());
        open(20);
        seed();
        ASSERT_TRUE(settle(*store));
        // Another program changes one transaction and adds one.
        AppData disk = decodeFile(localFile());
        disk.transactions[1].note = QStringLiteral("from elsewhere");
        const Transaction extra = makeTx(QStringLiteral("Elsewhere"), kNoon.addDays(-10));
        disk.transactions.append(extra);
        writeFile(localFile(), DataFile::encode(disk).value());

        changes.clear();
        if (route == Route::MergedBySave) {
            store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Here"); });
        } else {
            bool done = false;
            QObject::connect(&store->syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
            store->syncFolder().reloadFromDisk();
            ASSERT_TRUE(waitUntil([&] { return done; }));
        }
        ASSERT_TRUE(settle(*store));
        // The edit, then the merged document; or the document read again.
        ASSERT_EQ(changes.size(), route == Route::MergedBySave ? 2 : 1);
        const DocumentChange& merged = changes.constLast();
        EXPECT_TRUE(merged.transactionsExact());
        EXPECT_EQ(merged.addedTransactions(), QSet<QUuid>{extra.id});
        EXPECT_EQ(merged.changedTransactions(), QSet<QUuid>{disk.transactions.at(1).id});
        EXPECT_TRUE(merged.removedTransactions().isEmpty());
        EXPECT_EQ(store->data().transactions.size(), 4);
        EXPECT_EQ(store->data().transactions.at(1).note, QStringLiteral("from elsewhere"));
        EXPECT_TRUE(store->transactionsInOrder());
        if (route == Route::MergedBySave) {
            EXPECT_EQ(store->data().settings.userName, QStringLiteral("Here"));
        }
    }
}

// Read again in another order (a tool that wrote the same day's rows the other way round), the
// rows cannot be named one by one: the reload says the list changed as a whole, and it is put
// newest first.
TEST_F(ChangeSets, AReloadOfTheSameRowsInAnotherOrderChangesTheWholeList)
{
    open(20);
    for (int i = 0; i < 3; ++i)
        store->add(makeTx(QStringLiteral("Same instant %1").arg(i), kNoon));
    ASSERT_TRUE(settle(*store));
    AppData disk = decodeFile(localFile());
    std::reverse(disk.transactions.mutableBegin(), disk.transactions.mutableEnd());
    writeFile(localFile(), DataFile::encode(disk).value());

    changes.clear();
    bool done = false;
    QObject::connect(&store->syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
    store->syncFolder().reloadFromDisk();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.constFirst().touches(DocumentChange::Transactions));
    EXPECT_FALSE(changes.constFirst().transactionsExact());
    EXPECT_EQ(store->data().transactions.constFirst().payee, QStringLiteral("Same instant 2"));
    EXPECT_TRUE(store->transactionsInOrder());
}

// After a save, a load or a merge, the list the GUI thread edits is its own: the save queue keeps
// a copy of its own as its merge base, so the next edit does not copy the whole list.
TEST_F(ChangeSets, TheDocumentsListIsNotSharedWithTheSaveQueueAfterASave)
{
    open(20);
    seed();
    ASSERT_TRUE(settle(*store));
    EXPECT_TRUE(store->data().transactions.isDetached());

    // Loaded at start.
    open(20);
    ASSERT_EQ(store->data().transactions.size(), 3);
    EXPECT_TRUE(store->data().transactions.isDetached());

    // Adopted from a merge.
    AppData disk = decodeFile(localFile());
    disk.transactions[0].note = QStringLiteral("other writer");
    writeFile(localFile(), DataFile::encode(disk).value());
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Me"); });
    ASSERT_TRUE(settle(*store));
    ASSERT_EQ(store->data().transactions.at(0).note, QStringLiteral("other writer"));
    EXPECT_TRUE(store->data().transactions.isDetached());

    // Reread from disk.
    store->syncFolder().reloadFromDisk();
    ASSERT_TRUE(settle(*store));
    EXPECT_TRUE(waitUntil([&] { return store->data().transactions.isDetached(); }));
}

// The decoded document goes to the store as it is: the merge base keeps the bytes as read and
// decodes them only for a merge, so nothing shares the loaded list and no copy of it is made. A
// merge right after the load still has its base: the other writer's change and ours both stay,
// and a record deleted on disk since the load stays deleted.
TEST_F(ChangeSets, TheLoadedListIsSharedWithNothingAndTheMergeBaseStillHolds)
{
    open(20);
    seed();
    ASSERT_TRUE(settle(*store));
    store.reset();

    DocumentFile file(DocumentFile::lockFileIn(dataDir()));
    LoadOutcome loaded = file.load(localFile(), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(loaded.data.has_value());
    ASSERT_EQ(loaded.data->transactions.size(), 3);
    EXPECT_TRUE(loaded.data->transactions.isDetached());

    AppData disk = decodeFile(localFile());
    disk.transactions[0].note = QStringLiteral("other writer");
    const QUuid goneOnDisk = disk.transactions.takeLast().id;
    writeFile(localFile(), DataFile::encode(disk).value());

    AppData mine = *loaded.data;
    mine.settings.userName = QStringLiteral("Me");
    SaveRequest request;
    request.revision = 1;
    request.snapshot = mine;
    request.dataFile = localFile();
    request.backupsDir = dataDir() + QStringLiteral("/backups");
    request.today = QDate(2026, 6, 10);
    request.now = QDateTime::currentDateTimeUtc();
    request.backups = false;
    const SaveOutcome saved = file.save(request);
    ASSERT_FALSE(saved.error.has_value()) << saved.error->description().toStdString();
    const AppData written = decodeFile(localFile());
    EXPECT_EQ(written.settings.userName, QStringLiteral("Me"));
    ASSERT_EQ(written.transactions.size(), 2);
    EXPECT_EQ(written.transactions.at(0).note, QStringLiteral("other writer"));
    for (const Transaction& t : written.transactions)
        EXPECT_NE(t.id, goneOnDisk);
}

TEST_F(ChangeSets, ABackgroundLoadRefusesChangesUntilTheDocumentIsIn)
{
    open(20);
    store->add(makeTx(QStringLiteral("Kept"), kNoon));
    ASSERT_TRUE(settle(*store));
    store.reset();
    const QByteArray onDisk = readFile(localFile());
    AppStore::Options o = options(20);
    o.loadInBackground = true;
    AppStore loading(o);
    int finished = 0;
    QObject::connect(&loading, &AppStore::loadingFinished, &loading, [&] { ++finished; });
    ASSERT_TRUE(loading.isLoading());
    EXPECT_TRUE(loading.data().transactions.isEmpty());

    loading.add(makeTx(QStringLiteral("Too early"), kNoon));
    loading.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Too early"); });
    loading.saves().saveNow();
    EXPECT_TRUE(loading.data().transactions.isEmpty());
    EXPECT_FALSE(loading.saves().hasUnsavedChanges());

    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(loading.isLoading());
    ASSERT_EQ(loading.data().transactions.size(), 1);
    EXPECT_EQ(loading.data().transactions.at(0).payee, QStringLiteral("Kept"));
    EXPECT_EQ(loading.data().settings.userName, QString());
    EXPECT_EQ(loading.data().fxRates.value(QStringLiteral("USD")), 1.0) << "the start-up steps ran";
    EXPECT_EQ(readFile(localFile()), onDisk) << "nothing was written while loading";

    loading.add(makeTx(QStringLiteral("Now"), kNoon));
    EXPECT_EQ(loading.data().transactions.size(), 2);
}

namespace {

// A secret store that answers slowly and notes the thread that asked.
class SlowSecretStore : public MemorySecretStore
{
public:
    Result<SecretMap> readAll(const QStringList& keys) override
    {
        readOn.storeRelease(QThread::currentThread());
        QThread::msleep(50);
        return MemorySecretStore::readAll(keys);
    }
    Status write(const QString& key, const QString& value) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            writesOnGuiThread.ref();
        return MemorySecretStore::write(key, value);
    }
    QAtomicPointer<QThread> readOn;
    QAtomicInt writesOnGuiThread;
};

} // namespace

// A keyring answers over D-Bus or only at its time-out: a background load reads the keys off the
// GUI thread, and they are in before the load is announced.
TEST_F(ChangeSets, ABackgroundLoadReadsTheKeysOffTheGuiThread)
{
    open(20);
    store->add(makeTx(QStringLiteral("Kept"), kNoon));
    ASSERT_TRUE(settle(*store));
    store.reset();
    auto slow = std::make_shared<SlowSecretStore>();
    slow->values.insert(QStringLiteral("apiKey"), QStringLiteral("sk-test"));
    AppStore::Options o = options(20);
    o.secrets = slow;
    o.loadInBackground = true;
    AppStore loading(o);
    bool keyAtFinish = false;
    QObject::connect(&loading, &AppStore::loadingFinished, &loading,
                     [&] { keyAtFinish = loading.data().settings.apiKey == QStringLiteral("sk-test"); });
    ASSERT_TRUE(waitUntil([&] { return !loading.isLoading(); }));
    EXPECT_TRUE(keyAtFinish);
    EXPECT_TRUE(loading.secrets().anyAIKey());
    ASSERT_NE(slow->readOn.loadAcquire(), nullptr);
    EXPECT_NE(slow->readOn.loadAcquire(), QThread::currentThread());
    ASSERT_EQ(loading.data().transactions.size(), 1);
}

// A data file that still carries a key (written before the keys moved out, or by another device):
// a background load stores the key in the secret store on its own thread, so the GUI thread
// neither waits for a keyring nor writes the fallback file; the key still ends there and out of
// the file.
TEST_F(ChangeSets, ABackgroundLoadStoresTheKeysAFileCarriesOffTheGuiThread)
{
    store.reset(); // the folder's instance lock goes with it
    AppData legacy;
    legacy.settings.apiKey = QStringLiteral("sk-ant-in-the-file");
    legacy.settings.openAIKey = QStringLiteral("sk-openai-in-the-file");
    writeFile(localFile(), DataFile::encode(legacy).value());
    auto slow = std::make_shared<SlowSecretStore>();
    // The keyring's copy wins over a stale one in the file, and is not written again.
    slow->values.insert(QStringLiteral("openAIKey"), QStringLiteral("sk-openai-stored"));
    AppStore::Options o = options(20);
    o.secrets = slow;
    o.loadInBackground = true;
    {
        AppStore loading(o);
        ASSERT_TRUE(waitUntil([&] { return !loading.isLoading(); }));
        EXPECT_EQ(loading.data().settings.apiKey, QStringLiteral("sk-ant-in-the-file"));
        EXPECT_EQ(loading.data().settings.openAIKey, QStringLiteral("sk-openai-stored"));
        EXPECT_EQ(slow->values.value(QStringLiteral("apiKey")), QStringLiteral("sk-ant-in-the-file"));
        EXPECT_EQ(slow->values.value(QStringLiteral("openAIKey")), QStringLiteral("sk-openai-stored"));
        EXPECT_EQ(slow->writes, 1);
        EXPECT_EQ(slow->writesOnGuiThread.loadAcquire(), 0);
        EXPECT_FALSE(loading.lastError().has_value());
        loading.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Me"); });
        ASSERT_TRUE(settle(loading));
    }
    const QByteArray onDisk = readFile(localFile());
    EXPECT_FALSE(onDisk.contains("in-the-file")) << onDisk.left(400).toStdString();
    EXPECT_FALSE(onDisk.contains("sk-openai-stored"));
}

// The postings that came due while the program was closed are found by a pass over every
// transaction: a background load makes them on its own thread, so the event that brings the
// document in does not. The store holds them, and the rule's next date, as a posting run on the
// GUI thread leaves them, and the save that follows writes them.
TEST_F(ChangeSets, ABackgroundLoadPostsTheDueRecurringItemsOffTheGuiThread)
{
    store.reset(); // the folder's instance lock goes with it
    ScopedClock clock(kNoon);
    AppData doc;
    for (int i = 0; i < 5; ++i)
        doc.transactions.append(makeTx(QStringLiteral("Old %1").arg(i), kNoon.addDays(qint64(-10) * i)));
    RecurringRule rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 900;
    rent.nextDate = kNoon.addMonths(-2); // three postings due: two months ago, last month, today
    doc.recurring.append(rent);
    writeFile(localFile(), DataFile::encode(doc).value());

    QAtomicInt onGuiThread = 0;
    QAtomicInt elsewhere = 0;
    RecurringPoster::setPostingProbeForTesting(
        [&] { (QThread::currentThread() == qApp->thread() ? onGuiThread : elsewhere).fetchAndAddOrdered(1); });
    AppStore::Options o = options(20);
    o.loadInBackground = true;
    {
        AppStore loading(o);
        ASSERT_TRUE(waitUntil([&] { return !loading.isLoading(); }));
        RecurringPoster::setPostingProbeForTesting(nullptr);
        EXPECT_EQ(onGuiThread.loadAcquire(), 0);
        EXPECT_EQ(elsewhere.loadAcquire(), 1);
        const AppData& in = loading.data();
        EXPECT_EQ(in.transactions.size(), 8);
        EXPECT_EQ(std::count_if(in.transactions.cbegin(), in.transactions.cend(),
                                [](const Transaction& t) { return t.payee == QLatin1String("Rent"); }),
                  3);
        EXPECT_TRUE(txorder::isInOrder(in.transactions));
        ASSERT_EQ(in.recurring.size(), 1);
        EXPECT_EQ(in.recurring.at(0).nextDate, kNoon.addMonths(1));
        // Nothing is due any more: a run now posts nothing.
        EXPECT_EQ(loading.recurring().processRecurring(), 0);
        ASSERT_TRUE(settle(loading));
    }
    RecurringPoster::setPostingProbeForTesting(nullptr);
    const auto onDisk = DataFile::decode(readFile(localFile()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk.value().data.transactions.size(), 8);
    ASSERT_EQ(onDisk.value().data.recurring.size(), 1);
    EXPECT_EQ(onDisk.value().data.recurring.at(0).nextDate, kNoon.addMonths(1));
}

// A key can also arrive while the program runs, in a file another device saved: merged in by the
// next save, or read by "Reload from sync". Either way it goes to the secret store on the save
// thread, is in the document at once, and leaves the data file with the save that follows.
TEST_F(ChangeSets, KeysAFileBringsLaterAreStoredOffTheGuiThread)
{
    store.reset(); // the folder's instance lock goes with it
    enum class Route
    {
        MergedBySave,
        Reloaded,
    };
    for (Route route : {Route::MergedBySave, Route::Reloaded}) {
        SCOPED_TRACE(route == Route::MergedBySave ? "merged by a save" : "reloaded");
        QFile::remove(localFile());
        auto slow = std::make_shared<SlowSecretStore>();
        AppStore::Options o = options(20);
        o.secrets = slow;
        AppStore running(o);
        running.add(makeTx(QStringLiteral("Mine"), kNoon));
        ASSERT_TRUE(settle(running));

        AppData other = decodeFile(localFile());
        other.settings.apiKey = QStringLiteral("sk-ant-from-the-other-device");
        writeFile(localFile(), DataFile::encode(other).value());
        if (route == Route::MergedBySave) {
            running.add(makeTx(QStringLiteral("Merged"), kNoon));
        } else {
            bool done = false;
            QObject::connect(&running.syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
            running.syncFolder().reloadFromDisk();
            ASSERT_TRUE(waitUntil([&] { return done; }));
        }
        ASSERT_TRUE(waitUntil([&] {
            return !running.saves().isSaving() && !running.saves().isScheduled() &&
                   !running.saves().hasUnsavedChanges();
        }));
        EXPECT_EQ(running.data().settings.apiKey, QStringLiteral("sk-ant-from-the-other-device"));
        EXPECT_EQ(slow->values.value(QStringLiteral("apiKey")), QStringLiteral("sk-ant-from-the-other-device"));
        EXPECT_EQ(slow->writesOnGuiThread.loadAcquire(), 0);
        EXPECT_FALSE(running.lastError().has_value());
        EXPECT_FALSE(readFile(localFile()).contains("from-the-other-device"));
        EXPECT_FALSE(readFile(localFile() + QStringLiteral(".bak")).contains("from-the-other-device"));
    }
}

TEST(DocumentChangeMerge, ExactDescriptionsStayExactOnlyWhileEveryPartIsExact)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const DocumentChange added = DocumentChange::transactions({a}, {}, {});
    const DocumentChange changed = DocumentChange::transactions({}, {}, {b});
    const DocumentChange settings = DocumentChange::of(DocumentChange::Settings);
    const DocumentChange anyTx = DocumentChange::of(DocumentChange::Transactions);
    struct Case
    {
        const char* name;
        DocumentChange first;
        DocumentChange later;
        bool exact;
        qsizetype named;
        DocumentChange::Parts parts;
    };
    const QList<Case> cases = {
        {"exact then exact", added, changed, true, 2, DocumentChange::Transactions},
        {"exact then any", added, anyTx, false, 0, DocumentChange::Transactions},
        {"any then exact", anyTx, added, false, 0, DocumentChange::Transactions},
        {"settings then exact", settings, added, true, 1, DocumentChange::Settings | DocumentChange::Transactions},
        {"exact then settings", added, settings, true, 1, DocumentChange::Settings | DocumentChange::Transactions},
        {"nothing then exact", DocumentChange(), changed, true, 1, DocumentChange::Transactions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentChange merged = c.first;
        merged.merge(c.later);
        EXPECT_EQ(merged.transactionsExact(), c.exact);
        EXPECT_EQ(merged.addedTransactions().size() + merged.changedTransactions().size(), c.named);
        EXPECT_EQ(merged.parts(), c.parts);
    }
    EXPECT_TRUE(DocumentChange::everything().isEverything());
    EXPECT_FALSE(settings.transactionsExact());
}
