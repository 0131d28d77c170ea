#include "StoreTestSupport.h"
#include "core/store/SyncFolderService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

using namespace kv;
using namespace kv::test;

// Whatever order another program wrote, the store holds the transactions newest first after
// reading them, as it does after its own additions; equal instants keep the file's order.
using LoadOrder = StoreFixture;

namespace {

const QDateTime kDay = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);

QStringList payees(const AppData& d)
{
    QStringList out;
    for (const Transaction& t : d.transactions)
        out << t.payee;
    return out;
}

// Oldest first, with two of the same instant: what a program that appends would leave.
AppData appendedDoc()
{
    AppData d;
    d.transactions = {makeTx(QStringLiteral("old"), kDay.addDays(-3)), makeTx(QStringLiteral("tieA"), kDay),
                      makeTx(QStringLiteral("mid"), kDay.addDays(-1)), makeTx(QStringLiteral("tieB"), kDay),
                      makeTx(QStringLiteral("new"), kDay.addDays(2))};
    return d;
}

const QStringList kSorted{"new", "tieA", "tieB", "mid", "old"};

// Appends one transaction at the end of the file, as QuorbMCP or a script might.
void appendOnDisk(const QString& file, const QString& payee, const QString& isoDate)
{
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(lock.tryLock(5000));
    QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
    QJsonArray txs = root.value(QStringLiteral("transactions")).toArray();
    txs.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {"date", isoDate},
                           {"payee", payee},
                           {"category", "Other"},
                           {"amount", 3},
                           {"currency", "USD"},
                           {"type", "Expense"},
                           {"note", ""}});
    root.insert(QStringLiteral("transactions"), txs);
    ASSERT_TRUE(fileops::writeAtomically(file, QJsonDocument(root).toJson()).ok());
}

} // namespace

TEST_F(LoadOrder, StartUpReadSortsNewestFirstStably)
{
    writeFile(localFile(), DataFile::encode(appendedDoc()).value());
    auto store = makeStore();
    EXPECT_EQ(payees(store->data()), kSorted);
    // The file itself is not rewritten just for the order.
    EXPECT_EQ(payees(decodeFile(localFile())), payees(appendedDoc()));
}

TEST_F(LoadOrder, ABackgroundLoadHandsOverTheListInOrder)
{
    writeFile(localFile(), DataFile::encode(appendedDoc()).value());
    AppStore::Options o = options();
    o.loadInBackground = true;
    AppStore store(o);
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    EXPECT_EQ(payees(store.data()), kSorted);
}

TEST_F(LoadOrder, ReloadSortsNewestFirst)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    writeFile(localFile(), DataFile::encode(appendedDoc()).value());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    EXPECT_EQ(payees(store->data()), kSorted);
}

TEST_F(LoadOrder, MergedAppendFromAnotherProgramComesFirst)
{
    auto store = makeStore(100);
    AppData doc;
    doc.transactions = {makeTx(QStringLiteral("b"), kDay), makeTx(QStringLiteral("a"), kDay.addDays(-1))};
    store->setData(doc);
    ASSERT_TRUE(settle(*store));

    std::optional<DocumentChange> announced;
    QObject::connect(store.get(), &AppStore::documentChanged,
                     [&](const DocumentChange& change) { announced = change; });
    store->add(makeTx(QStringLiteral("app"), kDay.addDays(1)));
    appendOnDisk(localFile(), QStringLiteral("mcp"), QStringLiteral("2026-04-05T08:00:00Z"));
    ASSERT_TRUE(settle(*store));

    EXPECT_EQ(payees(store->data()), QStringList({"mcp", "app", "b", "a"}));
    // Only the other program's row came in: the change names it alone, so the screens and the
    // figures take that row rather than starting over.
    ASSERT_TRUE(announced.has_value());
    EXPECT_TRUE(announced->transactionsExact());
    EXPECT_EQ(announced->addedTransactions(), QSet<QUuid>{store->data().transactions.first().id});
    EXPECT_TRUE(announced->removedTransactions().isEmpty());
    EXPECT_TRUE(announced->changedTransactions().isEmpty());
}
