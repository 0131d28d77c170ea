// A ledger list the store takes in whole is its own, whichever road brought it: no block of its
// records is still shared with the thread that made it, so the next transaction added at the top
// (which moves one record in every block) copies none of them (a ledger still shared is copied
// whole by the first one: 150-220 ms of the window's time at 100,000 rows).
#include "StoreTestSupport.h"

#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SyncFolderService.h"
#include "core/store/TransactionOrder.h"

#include <QLockFile>
#include <QThreadPool>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kLedgerNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// Past the length from which a ledger counts as long.
constexpr int kLongLedger = 6000;

QList<Transaction> intakeLedger(int count, const QString& prefix)
{
    QList<Transaction> list;
    for (int i = 0; i < count; ++i) {
        Transaction t = makeTx(prefix + QString::number(i), kLedgerNoon.addSecs(-qint64(i) * 3600));
        t.id = QUuid::createUuid();
        list.append(std::move(t));
    }
    return list;
}

QByteArray intakeFile(const QList<Transaction>& transactions)
{
    AppData doc;
    doc.transactions = transactions;
    return DataFile::encode(doc).value();
}

// Writes the data file as another program does: under the shared lock, atomically.
void writeAsAnotherProgram(const QString& file, const std::function<void(AppData&)>& change)
{
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(lock.tryLock(5000));
    AppData doc = decodeFile(file);
    change(doc);
    ASSERT_TRUE(fileops::writeAtomically(file, DataFile::encode(doc).value()).ok());
}

class LedgerIntake : public StoreFixture
{
protected:
    // A store that saves only when told, with its ledger written to the data file.
    std::unique_ptr<AppStore> savedStore(const QList<Transaction>& transactions)
    {
        auto store = makeStore(60000);
        AppData doc = store->data();
        doc.transactions = transactions;
        store->setData(std::move(doc));
        store->saves().saveNow();
        EXPECT_TRUE(settle(*store));
        return store;
    }
};

} // namespace

TEST_F(LedgerIntake, TheNextTransactionAtTheTopMovesNoRowWhicheverRoadBroughtTheLedger)
{
    struct Road
    {
        const char* name;
        // Brings a long ledger into the store whole, and hands the store back.
        std::function<std::unique_ptr<AppStore>()> bring;
    };
    const Road roads[] = {
        {"read from the data file at start",
         [this] {
             QDir().mkpath(dataDir());
             writeFile(localFile(), intakeFile(intakeLedger(kLongLedger, QStringLiteral("Stored "))));
             return makeStore(60000);
         }},
        {"read again from the data file",
         [this] {
             auto store = savedStore(intakeLedger(40, QStringLiteral("Stored ")));
             writeAsAnotherProgram(localFile(), [](AppData& d) {
                 d.transactions = intakeLedger(kLongLedger, QStringLiteral("Elsewhere "));
             });
             EXPECT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
             return store;
         }},
        {"found in the sync folder it connects to",
         [this] {
             auto store = savedStore(intakeLedger(40, QStringLiteral("Stored ")));
             const QString folder = syncDir();
             writeFile(folder + QStringLiteral("/data.json"),
                       intakeFile(intakeLedger(kLongLedger, QStringLiteral("Synced "))));
             EXPECT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
             return store;
         }},
        {"merged with another program's writes by a save",
         [this] {
             auto store = savedStore(intakeLedger(kLongLedger, QStringLiteral("Stored ")));
             // Both sides add rows: the merge makes a list of its own.
             writeAsAnotherProgram(localFile(), [](AppData& d) {
                 for (Transaction& tx : intakeLedger(300, QStringLiteral("Elsewhere ")))
                     d.transactions.insert(d.transactions.size() / 2, std::move(tx));
             });
             store->add(makeTx(QStringLiteral("Here"), kLedgerNoon.addDays(-100)));
             store->saves().saveNow();
             EXPECT_TRUE(settle(*store));
             return store;
         }},
        {"merged with an import ahead",
         [this] {
             auto store = savedStore(intakeLedger(kLongLedger, QStringLiteral("Stored ")));
             QList<Transaction> batch = intakeLedger(300, QStringLiteral("Imported "));
             std::optional<txorder::PreparedInsert> insert = txorder::prepareInsert(store->data().transactions, batch);
             EXPECT_TRUE(insert.has_value());
             store->addTransactions(std::move(batch), std::move(*insert));
             return store;
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        std::unique_ptr<AppStore> store = road.bring();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->syncFolder().busy(); }));
        // The save thread's own copy of what came in (the base of its next merge) is made from a
        // share of the store's list: the store's list is its own again once that is done.
        store->saves().pool()->waitForDone();
        ASSERT_GE(store->data().transactions.size(), kLongLedger);
        ASSERT_TRUE(store->transactionsInOrder());

        EXPECT_TRUE(store->data().transactions.ownsEveryBlock()) << "the rows would be copied";
        Transaction newest = makeTx(QStringLiteral("Newest"), kLedgerNoon.addYears(1));
        store->add(newest);
        EXPECT_EQ(store->data().transactions.constFirst().id, newest.id);

        store.reset(); // lets go of the data folder for the next road
        QDir(tmp.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp.path()));
    }
}
