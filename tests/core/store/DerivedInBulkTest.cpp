// A change the program derives for many transactions at once (rules applied to all, the ledger's
// re-categorise of a selection, the AI's categories) never brings back a transaction that another
// device or QuorbMCP deleted in the data file since the store last read it. A transaction the user
// changed otherwise keeps the usual rule of the merge: the change here survives the deletion.
#include "StoreTestSupport.h"

#include "FakeHttpServer.h"

#include "core/store/RulesApply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kBulkDay(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// A ledger of this many transactions, every third of them a "Market" expense still in "Other",
// which the market rule files under Groceries › Produce.
constexpr int kLedgerSize = 3000;

void fillLedger(AppData& d)
{
    addMarketRule(d);
    d.transactions.reserve(kLedgerSize);
    for (int i = 0; i < kLedgerSize; ++i) {
        const bool market = i % 3 == 0;
        Transaction t = makeTx(market ? QStringLiteral("Market %1").arg(i) : QStringLiteral("Cafe %1").arg(i),
                               kBulkDay.addSecs(-3600LL * i), 5 + i % 40);
        t.category = market ? QStringLiteral("Other") : QStringLiteral("Dining");
        d.transactions.append(t);
    }
}

QSet<QUuid> marketIdsOf(const AppData& d)
{
    QSet<QUuid> out;
    for (const Transaction& t : d.transactions) {
        if (t.payee.startsWith(QStringLiteral("Market")))
            out.insert(t.id);
    }
    return out;
}

const Transaction* findTx(const AppData& d, const QUuid& id)
{
    const auto it =
        std::find_if(d.transactions.cbegin(), d.transactions.cend(), [&](const Transaction& t) { return t.id == id; });
    return it == d.transactions.cend() ? nullptr : &*it;
}

// Deletes these transactions from the data file as another device's copy arriving through the sync
// folder would: a whole new file, written under the shared lock.
void deleteOnDisk(const QString& file, const QSet<QUuid>& ids)
{
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(lock.tryLock(5000));
    AppData elsewhere = decodeFile(file);
    const qsizetype before = elsewhere.transactions.size();
    elsewhere.transactions.removeIf([&](const Transaction& t) { return ids.contains(t.id); });
    ASSERT_EQ(elsewhere.transactions.size(), before - ids.size());
    ASSERT_TRUE(fileops::writeAtomically(file, DataFile::encode(elsewhere).value()).ok());
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// An Anthropic answer that files every one of `ids` under `category`.
QByteArray assignEvery(const QSet<QUuid>& ids, const QString& category)
{
    QJsonArray assignments;
    for (const QUuid& id : ids)
        assignments.append(QJsonObject{{"id", idText(id)}, {"category", category}});
    const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{{"assignments", assignments}}).toJson());
    return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}).toJson();
}

struct BulkRoute
{
    const char* name;
    // Runs the change on every market transaction the store holds; returns how many it changed.
    std::function<int(AppStore&, FakeHttpServer&, const QSet<QUuid>&)> run;
    const char* category;
    const char* subcategory;
};

const BulkRoute kRoutes[] = {
    {"the Rules sheet's Apply rules, worked out on a copy and written",
     [](AppStore& s, FakeHttpServer&, const QSet<QUuid>&) {
         return rulesapply::write(s, rulesapply::compute(s.data(), s.revision()));
     },
     "Groceries", "Produce"},
    {"the store's apply rules to all",
     [](AppStore& s, FakeHttpServer&, const QSet<QUuid>&) { return s.rules().applyRulesToAll(); }, "Groceries",
     "Produce"},
    {"the ledger's re-categorise of a selection",
     [](AppStore& s, FakeHttpServer&, const QSet<QUuid>& ids) {
         const quint64 before = s.revision();
         s.bulkRecategorize(ids, QStringLiteral("Travel"));
         return s.revision() == before ? 0 : int(s.lastChange().changedTransactions().size());
     },
     "Travel", ""},
    {"the AI's categories",
     [](AppStore& s, FakeHttpServer& server, const QSet<QUuid>& ids) {
         server.reply(200, assignEvery(ids, QStringLiteral("Shopping")));
         int count = -1;
         s.ai().autoCategorize(std::nullopt, nullptr, [&](Result<int> n) { count = n ? n.value() : 0; });
         EXPECT_TRUE(waitUntil([&] { return count >= 0; }));
         EXPECT_FALSE(s.lastError().has_value()) << s.lastError().value_or(QString()).toStdString();
         return count;
     },
     "Shopping", ""},
};

// Stores over a ledger written to their data file, with a fake AI service on 127.0.0.1.
class BulkFixture : public StoreFixture
{
public:
    // A store that saves only when told, holding the ledger as written to its data file.
    std::unique_ptr<AppStore> savedLedger()
    {
        auto store = makeStore(600000);
        // The settings stay as the store has them, with the AI key it read.
        store->edit(DocumentChange::Transactions | DocumentChange::Rules | DocumentChange::Settings, fillLedger);
        store->saves().saveNow();
        EXPECT_TRUE(settle(*store));
        return store;
    }

    static void save(AppStore& store)
    {
        store.saves().saveNow();
        ASSERT_TRUE(settle(store));
    }

protected:
    ScopedClock clock{kBulkDay};
    FakeHttpServer server;
    std::optional<ScopedEnv> anthropicUrl;

    void SetUp() override
    {
        anthropicUrl.emplace("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
        secrets->values.insert(QStringLiteral("apiKey"), QStringLiteral("sk-test"));
    }
    void TearDown() override
    {
        anthropicUrl.reset();
        StoreFixture::TearDown();
    }
};

class BulkRoutes : public BulkFixture, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Another device deletes three market transactions and one other; this one then re-categorises
// every market transaction it holds, those three included, and saves. The three stay deleted, in
// the file and in the store; every other market transaction takes the new category.
TEST_P(BulkRoutes, LoseToADeletionMadeElsewhere)
{
    const BulkRoute& route = kRoutes[GetParam()];
    auto store = savedLedger();
    const QSet<QUuid> market = marketIdsOf(store->data());
    const QList<QUuid> all = [&] {
        QList<QUuid> ids;
        for (const Transaction& t : store->data().transactions)
            ids.append(t.id);
        return ids;
    }();
    const QSet<QUuid> deleted = {all.at(0), all.at(1500), all.at(2997), all.at(1)}; // the last a cafe
    deleteOnDisk(localFile(), deleted);

    EXPECT_EQ(route.run(*store, server, market), market.size());
    save(*store);

    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        EXPECT_EQ(d.transactions.size(), kLedgerSize - deleted.size());
        for (const QUuid& id : deleted)
            EXPECT_EQ(findTx(d, id), nullptr) << "a transaction deleted elsewhere came back";
        for (const QUuid& id : market - deleted) {
            const Transaction* t = findTx(d, id);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->category, QString::fromLatin1(route.category));
            EXPECT_EQ(t->subcategory, QString::fromLatin1(route.subcategory));
        }
    }
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, BulkRoutes, ::testing::Range(0, int(std::size(kRoutes))),
                         [](const auto& info) { return caseName(kRoutes[info.param].name); });

namespace {

struct EditCase
{
    const char* name;
    // Runs before the other device deletes the transaction `id` (a market one).
    std::function<void(BulkFixture&, AppStore&, const QUuid& id)> earlier;
    // Runs after the deletion, before the save that merges it.
    std::function<void(AppStore&, const QUuid& id)> later;
    // What the transaction holds once saved, or none when it stays deleted.
    std::optional<QString> category;
    QString note = {};
};

Transaction storedCopy(const AppStore& store, const QUuid& id)
{
    const Transaction* t = findTx(store.data(), id);
    EXPECT_NE(t, nullptr);
    return t ? *t : Transaction();
}

void noteByHand(AppStore& s, const QUuid& id)
{
    Transaction t = storedCopy(s, id);
    t.note = QStringLiteral("kept by hand");
    ASSERT_EQ(s.update(t), RecordWrite::Written);
}

void categoryByHand(AppStore& s, const QUuid& id, const QString& category)
{
    Transaction t = storedCopy(s, id);
    t.category = category;
    t.subcategory.clear();
    ASSERT_EQ(s.update(t), RecordWrite::Written);
}

void recategorise(AppStore& s, const QUuid& id)
{
    s.bulkRecategorize({id}, QStringLiteral("Travel"));
}

const EditCase kEdits[] = {
    {"re-categorised only", {}, recategorise, std::nullopt},
    {"its note edited by hand after the re-categorise",
     {},
     [](AppStore& s, const QUuid& id) {
         recategorise(s, id);
         noteByHand(s, id);
     },
     QStringLiteral("Travel"),
     QStringLiteral("kept by hand")},
    {"its note edited by hand before the re-categorise, neither saved",
     {},
     [](AppStore& s, const QUuid& id) {
         noteByHand(s, id);
         recategorise(s, id);
     },
     QStringLiteral("Travel"),
     QStringLiteral("kept by hand")},
    {"its category set by hand after the re-categorise",
     {},
     [](AppStore& s, const QUuid& id) {
         recategorise(s, id);
         categoryByHand(s, id, QStringLiteral("Health"));
     },
     QStringLiteral("Health")},
    {"re-categorised and saved earlier, set by hand to that category again now",
     [](BulkFixture& test, AppStore& s, const QUuid& id) {
         recategorise(s, id);
         test.save(s);
         categoryByHand(s, id, QStringLiteral("Health"));
         test.save(s);
     },
     [](AppStore& s, const QUuid& id) { categoryByHand(s, id, QStringLiteral("Travel")); }, QStringLiteral("Travel")},
};

} // namespace

class BulkAndEdits : public BulkFixture, public ::testing::WithParamInterface<int>
{
};

// "Until a later explicit edit": a transaction the user changed by hand is an edit like any other,
// and it survives a deletion made elsewhere as every edit does.
TEST_P(BulkAndEdits, AnEditByHandStillSurvivesADeletionMadeElsewhere)
{
    const EditCase& c = kEdits[GetParam()];
    auto store = savedLedger();
    const QUuid id = store->data().transactions.at(3).id;
    ASSERT_TRUE(store->data().transactions.at(3).payee.startsWith(QStringLiteral("Market")));
    if (c.earlier)
        c.earlier(*this, *store, id);
    deleteOnDisk(localFile(), {id});
    c.later(*store, id);
    save(*store);

    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        const Transaction* t = findTx(d, id);
        if (!c.category) {
            EXPECT_EQ(t, nullptr) << "a transaction deleted elsewhere came back";
            continue;
        }
        ASSERT_NE(t, nullptr) << "an edit by hand was lost";
        EXPECT_EQ(t->category, *c.category);
        EXPECT_EQ(t->note, c.note);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, BulkAndEdits, ::testing::Range(0, int(std::size(kEdits))),
                         [](const auto& info) { return caseName(kEdits[info.param].name); });
