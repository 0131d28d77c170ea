#include "StoreTestSupport.h"

#include "core/ledgerio/ImportPipeline.h"
#include "core/store/TransactionOrder.h"

#include <QHash>

#include <utility>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kImportNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// `count` transactions over the last three years, a few to each instant, with payees and amounts
// of their own so none of one list looks like a duplicate of one of another.
QList<Transaction> spread(int count, const QString& prefix, int seed, double amountBase = 10)
{
    QList<Transaction> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 minutes = (qint64(i) * 7919 + seed) % (qint64(3) * 365 * 24 * 20) * 3;
        Transaction t = makeTx(prefix + QString::number(i), kImportNoon.addSecs(-minutes * 60), amountBase + i % 97);
        t.id = QUuid::createUuid();
        list.append(std::move(t));
    }
    return list;
}

// A ledger of `count` transactions, newest first, as a loaded document holds it.
void fillLedger(AppStore& store, int count)
{
    AppData doc = store.data();
    doc.transactions = spread(count, QStringLiteral("Stored "), 1);
    txorder::sort(doc.transactions);
    store.setData(std::move(doc));
}

// What the import's worker hands home: prepared and merged against the document as it was.
importpipeline::PreparedIngest preparedOn(const AppData& snapshot, QList<Transaction> incoming)
{
    importpipeline::PreparedIngest prepared = importpipeline::prepareIngest(snapshot, std::move(incoming));
    importpipeline::mergeAhead(prepared, snapshot);
    return prepared;
}

class ImportCommit : public StoreFixture
{
protected:
    std::unique_ptr<AppStore> store = makeStore(60000);
};

} // namespace

// The GUI thread's share of an import's commit does not grow with the import: the rows were merged
// into the new ledger on the worker, and the commit swaps that list in whole, so the store's ledger
// is then the very block the worker made, at 200,000 rows as at 1,000 (the insert before moved
// every row on the GUI thread: some 600 ms of 200,000 rows, 40 ms of 1,000).
TEST_F(ImportCommit, TheGuiThreadsShareDoesNotGrowWithTheImport)
{
    fillLedger(*store, 100'000);
    for (const auto& [rows, seed] : {std::pair{1'000, 11}, std::pair{200'000, 13}}) {
        SCOPED_TRACE(rows);
        const AppData snapshot = store->data();
        importpipeline::PreparedIngest prepared =
            preparedOn(snapshot, spread(rows, QStringLiteral("Line %1-").arg(seed), seed, 1000));
        ASSERT_TRUE(prepared.insert.has_value());
        const auto* merged = prepared.insert->merged.constPlaces();
        const qsizetype before = store->data().transactions.size();
        const importpipeline::IngestOutcome outcome = importpipeline::commitIngest(*store, std::move(prepared));
        EXPECT_EQ(outcome.imported, rows);
        EXPECT_EQ(store->data().transactions.size(), before + rows);
        EXPECT_EQ(store->data().transactions.constPlaces(), merged) << "the rows were put in here, not swapped in";
    }
    EXPECT_TRUE(store->transactionsInOrder());
    EXPECT_TRUE(txorder::isInOrder(store->data().transactions));
}

// Whatever happens to the document between the worker's merge and the commit, every imported row
// is stored exactly once, the ledger stays newest first, what was done meanwhile stays done, and
// the import is announced as one change naming its rows, with a save armed.
TEST_F(ImportCommit, ADocumentChangedMeanwhileStillGetsEveryRowOnce)
{
    const struct
    {
        const char* meanwhile;
        std::function<void(AppStore&)> change;
    } cases[] = {
        {"nothing", [](AppStore&) {}},
        {"a setting",
         [](AppStore& s) {
             s.edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); });
         }},
        {"a transaction added",
         [](AppStore& s) {
             Transaction t = makeTx(QStringLiteral("Meanwhile"), kImportNoon.addDays(-3));
             t.id = QUuid::createUuid();
             s.add(t);
         }},
        {"a transaction deleted", [](AppStore& s) { s.deleteTransactions({s.data().transactions.at(700).id}); }},
        {"a transaction moved to another day",
         [](AppStore& s) {
             Transaction t = s.data().transactions.at(1200);
             t.payee = QStringLiteral("Meanwhile");
             t.date = kImportNoon.addDays(-400);
             s.update(t);
         }},
        {"the whole document replaced",
         [](AppStore& s) {
             AppData doc = s.data();
             doc.transactions = spread(1500, QStringLiteral("Other "), 5);
             txorder::sort(doc.transactions);
             s.setData(std::move(doc));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        store.reset(); // the one before lets go of the data folder
        store = makeStore(60000);
        fillLedger(*store, 3000);
        const AppData snapshot = store->data();
        const QList<Transaction> incoming = spread(2000, QStringLiteral("Line "), 17, 1000);
        importpipeline::PreparedIngest prepared = preparedOn(snapshot, incoming);
        ASSERT_TRUE(prepared.insert.has_value());

        c.change(*store);
        const TransactionList meanwhile = store->data().transactions;
        store->saves().saveNow(); // so that only the import can arm the next one
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving(); }, 10000));
        ASSERT_FALSE(store->saves().isScheduled());
        QList<DocumentChange> changes;
        QObject::connect(store.get(), &AppStore::documentChanged, store.get(),
                         [&changes](const DocumentChange& change) { changes.append(change); });
        const importpipeline::IngestOutcome outcome = importpipeline::commitIngest(*store, std::move(prepared));

        EXPECT_EQ(outcome.imported, incoming.size());
        const TransactionList& stored = store->data().transactions;
        EXPECT_EQ(stored.size(), meanwhile.size() + incoming.size());
        EXPECT_TRUE(txorder::isInOrder(stored));
        QHash<QUuid, int> seen;
        for (const Transaction& t : stored)
            ++seen[t.id];
        for (const Transaction& t : incoming)
            EXPECT_EQ(seen.value(t.id), 1) << qPrintable(t.payee);
        for (const Transaction& t : meanwhile)
            EXPECT_EQ(seen.value(t.id), 1) << qPrintable(t.payee);

        ASSERT_EQ(changes.count(), 1);
        const DocumentChange& change = changes.constFirst();
        EXPECT_TRUE(change.transactionsExact());
        QSet<QUuid> ids;
        for (const Transaction& t : incoming)
            ids.insert(t.id);
        EXPECT_EQ(change.addedTransactions(), ids);
        EXPECT_TRUE(change.removedTransactions().isEmpty());
        EXPECT_TRUE(store->saves().isScheduled());
    }
}
