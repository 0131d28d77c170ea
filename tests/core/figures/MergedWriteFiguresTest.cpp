// QuorbMCP's add_transaction merged in by the store's next save (after a Quick Add here): the figures
// cache takes the one row that came in, as after any addition, and then says what a cache built
// fresh over the same document says.
#include "StoreTestSupport.h"
#include "core/figures/LedgerFigures.h"
#include "core/store/TransactionOrder.h"

#include <QLockFile>
#include <QRandomGenerator>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kFiguresNow(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

AppData threeYears()
{
    static const QStringList categories{QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Fun")};
    QRandomGenerator g(23);
    AppData d;
    Account wallet;
    wallet.name = QStringLiteral("Cash");
    wallet.openingBalance = 500;
    d.accounts = {wallet};
    for (int i = 0; i < 2000; ++i) {
        Transaction t =
            makeTx(QStringLiteral("Payee %1").arg(g.bounded(30)),
                   kFiguresNow.addSecs(-qint64(g.bounded(3 * 365 * 24)) * 3600), g.bounded(1, 40000) / 100.0);
        t.category = categories.at(g.bounded(int(categories.size())));
        t.type = g.bounded(4) == 0 ? TxType::Income : TxType::Expense;
        t.accountID = wallet.id;
        d.transactions.append(t);
    }
    d.fxRates.insert(QStringLiteral("USD"), 1);
    txorder::sort(d.transactions); // as the store keeps them
    return d;
}

// What the pages read after a change: this month, a year of months, the wallets and the categories.
struct Read
{
    Totals month;
    QList<MonthlyHistoryEntry> history;
    QList<double> balances;
    QList<CategoryTotal> categories;
};

Read readFigures(LedgerFigures& figures)
{
    return Read{figures.totalsInMonthOf(kFiguresNow), figures.monthlyHistory(12, kFiguresNow),
                figures.currentBalances(), figures.spendByCategory(kFiguresNow.addMonths(-3), kFiguresNow)};
}

} // namespace

using MergedWriteFigures = StoreFixture;

TEST_F(MergedWriteFigures, TheCacheTakesTheMergedRowAndMatchesOneBuiltFresh)
{
    ScopedClock clock(kFiguresNow);
    auto store = makeStore(60000); // saves only when asked
    store->setData(threeYears());
    store->saves().saveNow();
    ASSERT_TRUE(settle(*store));
    LedgerFigures kept(*store);
    readFigures(kept);

    // QuorbMCP appends at the end of the list, under the shared lock.
    {
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        AppData disk = decodeFile(localFile());
        Transaction fromMcp = makeTx(QStringLiteral("From MCP"), kFiguresNow.addDays(-2), 42);
        fromMcp.category = QStringLiteral("Fun");
        fromMcp.accountID = disk.accounts.at(0).id;
        disk.transactions.append(fromMcp);
        ASSERT_TRUE(fileops::writeAtomically(localFile(), DataFile::encode(disk).value()).ok());
    }
    Transaction quick = makeTx(QStringLiteral("Quick"), kFiguresNow.addDays(-1), 8);
    quick.accountID = store->data().accounts.at(0).id;
    store->add(quick);
    (void)kept.totalsInMonthOf(kFiguresNow); // the page redraws after the Quick Add
    const int before = kept.monthsComputed();
    store->saves().saveNow();
    ASSERT_TRUE(settle(*store));
    ASSERT_EQ(store->data().transactions.size(), 2002);
    ASSERT_TRUE(store->transactionsInOrder());

    const Read after = readFigures(kept);
    // Only the month the merged row fell in is summed again, not every month of three years.
    EXPECT_LE(kept.monthsComputed() - before, 1);
    LedgerFigures fresh(*store);
    const Read expected = readFigures(fresh);
    EXPECT_EQ(after.month, expected.month);
    EXPECT_EQ(after.history, expected.history);
    EXPECT_EQ(after.balances, expected.balances);
    EXPECT_EQ(after.categories, expected.categories);
}
