// A data file from another device or an older version, loaded as the program loads it: absurd
// numbers and repeated ids are kept aside with the data-file message and the figures stay sane;
// texts of megabytes are held shortened and written back as they were.
#include "StoreTestSupport.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/LongTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kImplausibleNow(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC);

QUuid implausibleId(int i)
{
    return QUuid(uint(0xA0000000 + i), 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);
}

Transaction movement(int id, const QString& payee, TxType type, double amount, const Account& wallet)
{
    Transaction t = makeTx(payee, kImplausibleNow.addDays(-id), amount);
    t.id = implausibleId(id);
    t.type = type;
    t.category = type == TxType::Income ? QStringLiteral("Salary") : QStringLiteral("Food");
    t.accountID = wallet.id;
    return t;
}

Account checking()
{
    Account a;
    a.id = implausibleId(100);
    a.name = QStringLiteral("Checking");
    a.openingBalance = 1000;
    return a;
}

QString keptAside(const QString& folder)
{
    const QStringList kept = QDir(folder).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    return kept.size() == 1 ? folder + QLatin1Char('/') + kept.first() : QString();
}

void expectFinite(const DashboardOverview& board)
{
    for (const double figure : {board.tiles.income, board.tiles.expenses, board.tiles.net, board.hero.netWorth,
                                board.hero.assets, board.hero.liabilities, board.projection.avgSpend,
                                board.projection.avgIncome, board.projection.net, board.projection.perYear})
        EXPECT_TRUE(std::isfinite(figure)) << figure;
    for (const MonthlyHistoryEntry& month : board.history) {
        EXPECT_TRUE(std::isfinite(month.income));
        EXPECT_TRUE(std::isfinite(month.expenses));
    }
}

} // namespace

class ImplausibleFile : public StoreFixture
{
protected:
    // Opens a store on `doc` written as the local data file, as the program opens it, and checks
    // that the file was kept aside byte for byte and that the store says `message` (whose %1 is the
    // kept copy's name).
    std::unique_ptr<AppStore> openKeptAside(const AppData& doc, const QString& message)
    {
        const QByteArray bytes = DataFile::encode(doc).value();
        writeFile(localFile(), bytes);
        auto store = makeStore();
        const QString kept = keptAside(dataDir());
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_EQ(readFile(kept), bytes);
        EXPECT_EQ(store->lastError().value_or(QString()).toStdString(),
                  message.arg(QFileInfo(kept).fileName()).toStdString());
        return store;
    }

    ScopedClock clock{kImplausibleNow};
};

// Two expenses of 1e308 loaded silently: the dashboard said "NET CASH FLOW $—" and every total was
// infinite.
TEST_F(ImplausibleFile, AbsurdAmountsAreKeptAsideAndTheFiguresStaySane)
{
    const Account wallet = checking();
    AppData doc;
    doc.accounts = {wallet};
    doc.transactions = {movement(1, QStringLiteral("Employer"), TxType::Income, 2500, wallet),
                        movement(2, QStringLiteral("Bakery"), TxType::Expense, 12.5, wallet),
                        movement(3, QStringLiteral("Absurd"), TxType::Expense, 1e308, wallet),
                        movement(4, QStringLiteral("Absurd too"), TxType::Expense, 1e308, wallet)};
    doc.fxRates.insert(QStringLiteral("USD"), 1);
    auto store = openKeptAside(
        doc, QStringLiteral("The data file could not be read completely: 2 transactions could not be read and were "
                            "left out. Its previous contents were kept as %1."));
    ASSERT_EQ(store->data().transactions.size(), 2);

    LedgerFigures figures{*store};
    const DashboardOverview board = figures.dashboardOverview(kImplausibleNow);
    expectFinite(board);
    EXPECT_EQ(board.tiles.income, 2500);
    EXPECT_EQ(board.tiles.expenses, 12.5);
    EXPECT_EQ(board.tiles.net, 2487.5);
    EXPECT_EQ(board.hero.netWorth, 3487.5);
    const QList<CategoryTotal> spend = figures.spendByCategoryInMonthOf(kImplausibleNow);
    ASSERT_EQ(spend.size(), 1);
    EXPECT_EQ(spend[0].category, QStringLiteral("Food"));
    EXPECT_EQ(spend[0].total, 12.5);

    ASSERT_TRUE(settle(*store));
    const auto saved = DataFile::decode(readFile(localFile()));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.value().clean());
    EXPECT_EQ(saved.value().data.transactions.size(), 2);
}

// The store works by id: deleting one of a pair deleted its twin, and a wallet's twin counted its
// transactions a second time.
TEST_F(ImplausibleFile, RepeatedIdsGetNewOnesAndTheStoreActsOnOneRecord)
{
    const Account wallet = checking();
    Account twin = wallet;
    twin.name = QStringLiteral("Savings");
    twin.openingBalance = 500;
    SavingsGoal goal;
    goal.id = implausibleId(200);
    goal.name = QStringLiteral("Bike");
    SavingsGoal goalTwin = goal;
    goalTwin.name = QStringLiteral("Trip");
    AppData doc;
    doc.accounts = {wallet, twin};
    doc.goals = {goal, goalTwin};
    doc.settings.roundUpGoalID = goal.id;
    Transaction rent = movement(1, QStringLiteral("Rent"), TxType::Expense, 700, wallet);
    Transaction rentTwin = rent;
    rentTwin.payee = QStringLiteral("Rent again");
    doc.transactions = {rent, rentTwin, movement(2, QStringLiteral("Employer"), TxType::Income, 2500, wallet)};
    doc.fxRates.insert(QStringLiteral("USD"), 1);
    auto store = openKeptAside(
        doc, QStringLiteral("The data file could not be read completely: 1 wallet had the same id as another and "
                            "was given a new one; 1 savings goal had the same id as another and was given a new one; "
                            "1 transaction had the same id as another and was given a new one. Its previous "
                            "contents were kept as %1."));

    const AppData& data = store->data();
    ASSERT_EQ(data.transactions.size(), 3);
    ASSERT_EQ(data.accounts.size(), 2);
    // The first of each id keeps it, and so whatever refers to it.
    EXPECT_EQ(data.accounts[0].id, wallet.id);
    EXPECT_NE(data.accounts[1].id, wallet.id);
    EXPECT_EQ(data.goals[0].id, goal.id);
    EXPECT_NE(data.goals[1].id, goal.id);
    EXPECT_EQ(data.settings.roundUpGoalID, goal.id);
    // Each transaction counts once: 1000 - 700 - 700 + 2500 in Checking, 500 in Savings.
    LedgerFigures figures{*store};
    const DashboardOverview board = figures.dashboardOverview(kImplausibleNow);
    EXPECT_EQ(board.hero.netWorth, 2600);
    EXPECT_EQ(figures.currentBalances(), (QList<double>{2100, 500}));

    // Deleting one of the pair leaves its twin.
    store->deleteTransactions({rent.id});
    ASSERT_EQ(store->data().transactions.size(), 2);
    EXPECT_TRUE(std::any_of(store->data().transactions.cbegin(), store->data().transactions.cend(),
                            [](const Transaction& t) { return t.payee == QStringLiteral("Rent again"); }));
    ASSERT_TRUE(settle(*store));
    const auto saved = DataFile::decode(readFile(localFile()));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.value().clean());
    EXPECT_EQ(saved.value().data.transactions.size(), 2);
}

// A client wrote a payee of seven megabytes: the pages stopped answering. The store holds it
// shortened; every save, also one merged with another writer's change, writes it back unchanged.
TEST_F(ImplausibleFile, AMegabyteTextIsHeldShortenedAndWrittenBackUnchanged)
{
    const QString payee = QStringLiteral("Shop ") + QString(qsizetype{7} * 1024 * 1024, u'x') + QStringLiteral(" end");
    AppData doc;
    doc.transactions = {makeTx(payee, kImplausibleNow.addDays(-1), 5)};
    doc.transactions[0].note = QStringLiteral("first");
    doc.fxRates.insert(QStringLiteral("USD"), 1);
    const QByteArray bytes = DataFile::encode(doc).value();
    writeFile(localFile(), bytes);

    auto store = makeStore(150);
    EXPECT_FALSE(store->lastError().has_value()) << store->lastError()->toStdString();
    const QString held = store->data().transactions.value(0).payee;
    EXPECT_LE(held.size(), 4000);
    EXPECT_TRUE(held.startsWith(QStringLiteral("Shop xxx")));
    EXPECT_TRUE(held.endsWith(QChar(0x2026)));
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(readFile(localFile()), bytes); // the save after start-up wrote what it read

    // Another writer adds a transaction while the store has an edit of the same record pending:
    // the merge keeps both, and the text.
    store->edit(DocumentChange::Transactions, [](AppData& d) { d.transactions[0].note = QStringLiteral("edited"); });
    {
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        QJsonObject root = QJsonDocument::fromJson(readFile(localFile())).object();
        QJsonArray txs = root.value(QStringLiteral("transactions")).toArray();
        QJsonObject first = txs[0].toObject();
        first.insert(QStringLiteral("cleared"), true);
        txs[0] = first;
        txs.append(QJsonObject{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                               {"date", "2026-03-14T09:30:00Z"},
                               {"payee", "From elsewhere"},
                               {"amount", 7.5},
                               {"type", "Expense"}});
        root.insert(QStringLiteral("transactions"), txs);
        ASSERT_TRUE(fileops::writeAtomically(localFile(), QJsonDocument(root).toJson()).ok());
    }
    ASSERT_TRUE(settle(*store));
    const auto saved = DataFile::decode(readFile(localFile()));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved.value().data.transactions.size(), 2);
    const Transaction& kept = saved.value().data.transactions[0];
    EXPECT_EQ(longtexts::original(kept.payee), payee);
    EXPECT_EQ(kept.note, QStringLiteral("edited"));
    EXPECT_TRUE(kept.cleared);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(localFile()))
                  .object()
                  .value(QStringLiteral("transactions"))
                  .toArray()[0]
                  .toObject()
                  .value(QStringLiteral("payee"))
                  .toString(),
              payee);
}
