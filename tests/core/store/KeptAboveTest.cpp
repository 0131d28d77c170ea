#include "StoreTestSupport.h"
#include "core/store/LedgerNotices.h"
#include "core/store/TransactionOrder.h"

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);
// Past the few thousand rows at the top where the list's helpers take other paths.
constexpr int kLedger = 6000;
constexpr int kMiddle = kLedger / 2;

// Where the list after a change first differs from the one before, or holds a transaction the
// change names: every position before it is one a walk over the change may skip.
qsizetype firstTouched(const TransactionList& before, const TransactionList& after, const DocumentChange& change)
{
    const qsizetype n = std::min(before.size(), after.size());
    for (qsizetype k = 0; k < n; ++k) {
        if (before.at(k) != after.at(k) || change.mentions(before.at(k).id) || change.mentions(after.at(k).id))
            return k;
    }
    return n;
}

class KeptAbove : public StoreFixture
{
protected:
    void SetUp() override
    {
        store.reset(); // the folder's instance lock goes first
        store = makeStore(60000);
        // One an hour, newest first, so a date names a place in the list.
        store->edit(DocumentChange::Transactions, [](AppData& d) {
            d.transactions.clear();
            for (int i = 0; i < kLedger; ++i)
                d.transactions.append(makeTx(QStringLiteral("T%1").arg(i), kNoon.addSecs(-3600 * qint64(i))));
        });
        ASSERT_TRUE(store->transactionsInOrder());
        QObject::connect(store.get(), &AppStore::documentChanged, store.get(),
                         [this](const DocumentChange& change) { changes.append(change); });
    }

    QUuid idAt(qsizetype i) const { return store->data().transactions.at(i).id; }
    Transaction at(qsizetype i) const { return store->data().transactions.at(i); }
    // The time of the transaction at `i`, less a minute: one added there lands right below it.
    static QDateTime below(qsizetype i) { return kNoon.addSecs(-3600 * qint64(i) - 60); }

    std::unique_ptr<AppStore> store;
    QList<DocumentChange> changes;
};

struct Route
{
    const char* name;
    // Anything done before the change measured (a deletion that is then undone).
    std::function<void(AppStore&)> prepare;
    std::function<void(AppStore&)> change;
    // The store knows where it wrote: the change says so to the row.
    bool tight;
    bool changes = true; // the list holds something else afterwards
};

} // namespace

// Every route that changes the ledger's list announces how many transactions at its top it left
// as they were: never more (a walk that starts there would miss a change), and for the store's own
// operations exactly as many, so the ledger's rows, its vocabulary and the figures start their
// walks at the change instead of at the top of a long ledger.
TEST_F(KeptAbove, EachRouteSaysHowMuchOfTheTopItLeftAsItWas)
{
    const auto none = [](AppStore&) {};
    const auto deleteAt = [](const QList<qsizetype>& places) {
        return [places](AppStore& s) {
            QSet<QUuid> ids;
            for (qsizetype i : places)
                ids.insert(s.data().transactions.at(i).id);
            s.notices().deleteWithUndo(ids);
            ASSERT_EQ(s.notices().canUndoDelete(), !places.isEmpty());
        };
    };
    const auto moveTo = [](qsizetype from, qsizetype to) {
        return [from, to](AppStore& s) {
            Transaction t = s.data().transactions.at(from);
            t.date = below(to);
            t.note = QStringLiteral("moved");
            s.update(t);
        };
    };
    const QList<Route> routes = {
        {"add at the top", none, [](AppStore& s) { s.add(makeTx(QStringLiteral("New"), kNoon.addSecs(60))); }, true},
        {"add near the top", none, [](AppStore& s) { s.add(makeTx(QStringLiteral("New"), below(40))); }, true},
        {"add in the middle", none, [](AppStore& s) { s.add(makeTx(QStringLiteral("New"), below(kMiddle))); }, true},
        {"add at the end", none, [](AppStore& s) { s.add(makeTx(QStringLiteral("New"), below(kLedger))); }, true},
        {"edit keeping its date", none,
         [](AppStore& s) {
             Transaction t = s.data().transactions.at(kMiddle);
             t.amount += 1;
             s.update(t);
         },
         true},
        {"edit moving it up", none, moveTo(kMiddle, 25), true},
        {"edit moving it down", none, moveTo(kMiddle, kLedger - 10), true},
        {"delete one near the top", none, deleteAt({12}), true},
        {"delete one in the middle", none, deleteAt({kMiddle}), true},
        {"delete one at the end", none, deleteAt({kLedger - 1}), true},
        {"delete many", none, deleteAt({kMiddle, kMiddle + 7, 300, kLedger - 2}), true},
        {"delete one no longer stored", none, [](AppStore& s) { s.deleteTransactions({QUuid::createUuid()}); }, true,
         false},
        {"undo of one deleted near the top", deleteAt({12}), [](AppStore& s) { s.notices().undoDelete(); }, true},
        {"undo of one deleted in the middle", deleteAt({kMiddle}), [](AppStore& s) { s.notices().undoDelete(); }, true},
        {"undo of many deleted", deleteAt({kMiddle, kMiddle + 7, 300, kLedger - 2}),
         [](AppStore& s) { s.notices().undoDelete(); }, true},
        {"an import", none,
         [](AppStore& s) {
             s.addTransactions({makeTx(QStringLiteral("I1"), below(kLedger)), makeTx(QStringLiteral("I2"), below(700)),
                                makeTx(QStringLiteral("I3"), below(kMiddle))});
         },
         true},
        {"an import merged ahead", none,
         [](AppStore& s) {
             QList<Transaction> batch = {makeTx(QStringLiteral("I1"), below(kMiddle)),
                                         makeTx(QStringLiteral("I2"), below(900))};
             std::optional<txorder::PreparedInsert> insert = txorder::prepareInsert(s.data().transactions, batch);
             ASSERT_TRUE(insert.has_value());
             s.addTransactions(std::move(batch), std::move(*insert));
         },
         true},
        {"a re-categorised selection", none,
         [](AppStore& s) {
             s.bulkRecategorize({s.data().transactions.at(kMiddle + 3).id, s.data().transactions.at(kMiddle).id},
                                QStringLiteral("Travel"));
         },
         true},
        {"a change the store cannot describe", none,
         [](AppStore& s) {
             s.edit(DocumentChange::Transactions,
                    [](AppData& d) { d.transactions[kMiddle].note = QStringLiteral("elsewhere"); });
         },
         false},
        {"a document put in whole", none,
         [](AppStore& s) {
             AppData d = s.data();
             d.transactions.removeAt(kMiddle);
             s.setData(std::move(d));
         },
         false},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        route.prepare(*store);
        ASSERT_FALSE(HasFatalFailure());
        const TransactionList before = store->data().transactions;
        changes.clear();
        route.change(*store);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(changes.size(), 1);
        const DocumentChange& change = changes.constFirst();
        const qsizetype touched = firstTouched(before, store->data().transactions, change);
        if (route.changes) {
            EXPECT_LT(touched, std::max(before.size(), store->data().transactions.size()));
        }
        EXPECT_LE(change.transactionsKeptAbove(), touched);
        EXPECT_EQ(change.transactionsKeptAbove(), route.tight ? touched : 0);
    }
}

// A merge from another device comes in as a list compared whole: it starts no walk below the top.
TEST_F(KeptAbove, AMergedDocumentSaysNothingOfItsTop)
{
    store.reset(); // the folder's instance lock goes first
    store = makeStore(20);
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        for (int i = 0; i < 50; ++i)
            d.transactions.append(makeTx(QStringLiteral("T%1").arg(i), kNoon.addSecs(-3600 * qint64(i))));
    });
    ASSERT_TRUE(settle(*store));
    AppData disk = decodeFile(localFile());
    disk.transactions[30].note = QStringLiteral("from elsewhere");
    writeFile(localFile(), DataFile::encode(disk).value());
    QList<DocumentChange> seen;
    QObject::connect(store.get(), &AppStore::documentChanged, store.get(),
                     [&](const DocumentChange& change) { seen.append(change); });
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Here"); });
    ASSERT_TRUE(settle(*store));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.constLast().transactionsExact());
    EXPECT_EQ(seen.constLast().transactionsKeptAbove(), 0);
    EXPECT_EQ(store->data().transactions.at(30).note, QStringLiteral("from elsewhere"));
}

// Changes announced as one keep the shorter of their untouched tops; a change of other parts
// keeps the one before it.
TEST(DocumentChangeKeptAbove, ChangesMergedKeepTheShorterTop)
{
    const auto kept = [](qsizetype n) {
        DocumentChange change = DocumentChange::transactions({QUuid::createUuid()}, {}, {});
        change.setTransactionsKeptAbove(n);
        return change;
    };
    struct Case
    {
        DocumentChange first;
        DocumentChange later;
        qsizetype expected;
    };
    const QList<Case> cases = {
        {kept(7), kept(3), 3},
        {kept(3), kept(7), 3},
        {kept(7), DocumentChange::of(DocumentChange::Goals), 7},
        {DocumentChange::of(DocumentChange::Goals), kept(5), 5},
        {DocumentChange(), kept(5), 5},
        {kept(5), DocumentChange::of(DocumentChange::Transactions), 0},
    };
    for (qsizetype k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        DocumentChange merged = cases.at(k).first;
        merged.merge(cases.at(k).later);
        EXPECT_EQ(merged.transactionsKeptAbove(), cases.at(k).expected);
    }
}
