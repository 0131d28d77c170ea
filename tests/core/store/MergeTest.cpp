#include "StoreTestSupport.h"

#include "core/store/DocumentMerge.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kMergeDay = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);

AppData baseDoc()
{
    AppData d;
    for (int i = 0; i < 4; ++i)
        d.transactions.append(makeTx(QStringLiteral("T%1").arg(i), kMergeDay.addDays(-i), 10 + i));
    SavingsGoal g;
    g.name = QStringLiteral("Bike");
    g.saved = 10;
    d.goals.append(g);
    d.fxRates.insert(QStringLiteral("USD"), 1);
    d.fxRates.insert(QStringLiteral("EUR"), 1.1);
    return d;
}

QStringList payeesOf(const AppData& d)
{
    QStringList out;
    for (const Transaction& t : d.transactions)
        out << t.payee;
    return out;
}

} // namespace

TEST(DocumentMerge, ThreeWayCases)
{
    struct Case
    {
        const char* name;
        std::function<void(AppData&)> mine;
        std::function<void(AppData&)> theirs;
        std::function<void(const AppData&)> check;
    };
    const Case cases[] = {
        {"disjoint edits of one record merge field by field",
         [](AppData& d) { d.transactions[1].note = QStringLiteral("mine"); },
         [](AppData& d) { d.transactions[1].amount = 99; },
         [](const AppData& r) {
             EXPECT_EQ(r.transactions[1].note, QStringLiteral("mine"));
             EXPECT_EQ(r.transactions[1].amount, 99);
         }},
        {"same field changed on both sides: the application wins", [](AppData& d) { d.goals[0].saved = 20; },
         [](AppData& d) { d.goals[0].saved = 15; }, [](const AppData& r) { EXPECT_EQ(r.goals[0].saved, 20); }},
        {"additions of both sides are kept, the disk's in its place",
         [](AppData& d) { d.transactions.prepend(makeTx(QStringLiteral("M"), kMergeDay.addDays(1))); },
         [](AppData& d) { d.transactions.insert(2, makeTx(QStringLiteral("D"), kMergeDay.addDays(-1))); },
         [](const AppData& r) {
             EXPECT_EQ(payeesOf(r), (QStringList{"M", "T0", "T1", "D", "T2", "T3"}));
         }},
        {"deletions of both sides are kept", [](AppData& d) { d.transactions.removeAt(0); },
         [](AppData& d) { d.transactions.removeAt(3); },
         [](const AppData& r) {
             EXPECT_EQ(payeesOf(r), (QStringList{"T1", "T2"}));
         }},
        {"a record deleted here but changed there survives", [](AppData& d) { d.transactions.removeAt(2); },
         [](AppData& d) { d.transactions[2].note = QStringLiteral("edited elsewhere"); },
         [](const AppData& r) {
             ASSERT_EQ(r.transactions.size(), 4);
             EXPECT_EQ(r.transactions[2].note, QStringLiteral("edited elsewhere"));
         }},
        {"settings and rates merge per key",
         [](AppData& d) {
             d.settings.userName = QStringLiteral("Ann");
             d.fxRates.insert(QStringLiteral("EUR"), 1.2);
         },
         [](AppData& d) {
             d.settings.notificationsEnabled = true;
             d.fxRates.insert(QStringLiteral("GBP"), 1.3);
             d.fxRates.remove(QStringLiteral("USD"));
         },
         [](const AppData& r) {
             EXPECT_EQ(r.settings.userName, QStringLiteral("Ann"));
             EXPECT_TRUE(r.settings.notificationsEnabled);
             EXPECT_EQ(r.fxRates.value(QStringLiteral("EUR")), 1.2);
             EXPECT_EQ(r.fxRates.value(QStringLiteral("GBP")), 1.3);
             EXPECT_FALSE(r.fxRates.contains(QStringLiteral("USD")));
         }},
        {"a list only the disk side touched takes the disk's",
         [](AppData& d) { d.settings.userName = QStringLiteral("x"); }, [](AppData& d) { d.goals.clear(); },
         [](const AppData& r) { EXPECT_TRUE(r.goals.isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppData base = baseDoc();
        AppData mine = base;
        AppData theirs = base;
        c.mine(mine);
        c.theirs(theirs);
        auto merged = mergeDocuments(base, mine, theirs);
        ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
        c.check(merged.value());
    }
}

using ConcurrentWriter = StoreFixture;

// Writes the file the way QuorbMCP does: untyped JSON, under the shared lock, atomically.
static void mcpAddTransactionAndGoalSaving(const QString& file, const QUuid& goalId)
{
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(lock.tryLock(5000));
    QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
    QJsonArray txs = root.value(QStringLiteral("transactions")).toArray();
    txs.prepend(QJsonObject{{"id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"},
                            {"date", "2026-04-02T09:30:00+02:00"},
                            {"payee", "From MCP"},
                            {"category", "Food"},
                            {"amount", 7.5},
                            {"currency", "USD"},
                            {"type", "Expense"},
                            {"note", ""}});
    root.insert(QStringLiteral("transactions"), txs);
    QJsonArray goals = root.value(QStringLiteral("goals")).toArray();
    for (qsizetype i = 0; i < goals.size(); ++i) {
        QJsonObject g = goals[i].toObject();
        if (QUuid(g.value(QStringLiteral("id")).toString()) == goalId) {
            g.insert(QStringLiteral("saved"), g.value(QStringLiteral("saved")).toDouble() + 5);
            goals[i] = g;
        }
    }
    root.insert(QStringLiteral("goals"), goals);
    ASSERT_TRUE(fileops::writeAtomically(file, QJsonDocument(root).toJson()).ok());
}

TEST_F(ConcurrentWriter, BothSidesChangesEndUpInTheFileAndTheStore)
{
    auto store = makeStore(150);
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    const QUuid goalId = store->data().goals.first().id;

    // The application has unsaved edits while QuorbMCP writes.
    store->add(makeTx(QStringLiteral("From app"), kMergeDay.addDays(2)));
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals[0].name = QStringLiteral("Road bike"); });
    mcpAddTransactionAndGoalSaving(localFile(), goalId);
    ASSERT_TRUE(settle(*store));

    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        const QStringList p = payeesOf(d);
        EXPECT_TRUE(p.contains(QStringLiteral("From app")));
        EXPECT_TRUE(p.contains(QStringLiteral("From MCP")));
        EXPECT_EQ(p.size(), 6);
        ASSERT_EQ(d.goals.size(), 1);
        EXPECT_EQ(d.goals[0].saved, 15);
        EXPECT_EQ(d.goals[0].name, QStringLiteral("Road bike"));
    }
    // The merged document is what is on disk; nothing more needs saving.
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

TEST_F(ConcurrentWriter, EditsDuringAMergingSaveAreNotLost)
{
    auto store = makeStore(10);
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    const QUuid goalId = store->data().goals.first().id;
    mcpAddTransactionAndGoalSaving(localFile(), goalId);
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("one"); });
    // Keep editing while the save that merges runs, and while those after it run.
    ASSERT_TRUE(waitUntil([&] { return store->saves().isSaving(); }));
    for (int i = 0; i < 20; ++i) {
        store->edit(DocumentChange::Transactions,
                    [i](AppData& d) { d.transactions[0].note = QStringLiteral("edit %1").arg(i); });
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(settle(*store));
    const AppData onDisk = decodeFile(localFile());
    EXPECT_TRUE(payeesOf(onDisk).contains(QStringLiteral("From MCP")));
    EXPECT_TRUE(payeesOf(store->data()).contains(QStringLiteral("From MCP")));
    EXPECT_EQ(onDisk.goals[0].saved, 15);
    EXPECT_EQ(store->data().goals[0].saved, 15);
    EXPECT_EQ(onDisk.settings.userName, QStringLiteral("one"));
    EXPECT_EQ(onDisk, [&] {
        AppData d = store->data();
        return d;
    }());
}

TEST_F(ConcurrentWriter, AnUndecodableDiskVersionIsKeptAsideNotReadAsDeletions)
{
    auto store = makeStore();
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    fileops::writeAtomically(localFile(), "{\"transactions\": \"oops\"}");
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("after"); });
    ASSERT_TRUE(settle(*store));
    const AppData onDisk = decodeFile(localFile());
    EXPECT_EQ(onDisk.transactions.size(), 4);
    const QStringList kept = QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), QByteArray("{\"transactions\": \"oops\"}"));
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(kept.first()));
}
