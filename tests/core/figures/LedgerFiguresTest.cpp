// The figures the screens share, kept per month by one owner and brought up to date from the
// store's change sets, against the pure functions over the same document after every kind of edit.
#include "core/figures/LedgerFigures.h"
#include "ScopedZone.h"
#include "StoreTestSupport.h"
#include "core/finance/Balances.h"
#include "core/finance/CalendarFigures.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/PlanningFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/finance/WalletFigures.h"
#include "core/model/Clock.h"
#include "core/store/LedgerNotices.h"
#include "core/store/SyncFolderService.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

// Fixed in UTC, so it names the same instant under each zone the suite runs in. It is the clock
// for the sample dates and the usual reading time for the figures.
const QDateTime kLedgerNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);
// Made once per run at namespace scope. SetUp gives this id to wallet A, and sampleTransactions
// gives it to transactions, so both refer to the same wallet.
const QUuid kWalletA = QUuid::createUuid();
const QUuid kWalletB = QUuid::createUuid();

// Equal to the cent: sums of the same amounts added in another order differ in the last bits only.
::testing::AssertionResult sameCents(double expected, double actual, const char* what)
{
    // Half a cent either way. For example, 10.004 against 10.000 passes, but 10.01 against 10.00
    // fails.
    if (std::abs(expected - actual) < 0.005)
        return ::testing::AssertionSuccess();
    // The label passed in names the figure that differs, so the message says which one failed.
    return ::testing::AssertionFailure() << what << ": expected " << expected << ", got " << actual;
}

// Three years of varied transactions: currencies, types, splits, wallets, several a day.
QList<Transaction> sampleTransactions(int count)
{
    // Six categories for the random draws. "Gifts" and "Brand new" are never drawn here, so the
    // Gifts budget and the later "Brand new" edit start with no spending.
    static const QStringList categories{QStringLiteral("Food"), QStringLiteral("Rent"),   QStringLiteral("Travel"),
                                        QStringLiteral("Fun"),  QStringLiteral("Health"), QStringLiteral("Other")};
    static const QStringList currencies{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP")};
    // The seed is fixed, so every call yields the same sequence. A batch of 40 therefore repeats
    // the date, payee, amount, currency, category and type draws of the document's first 40
    // transactions.
    QRandomGenerator g(7);
    QList<Transaction> out;
    for (int i = 0; i < count; ++i) {
        Transaction t;
        // Goes back a whole number of hours from 0 to 26279, then forward three days. With 0 hours
        // the date is 13 June 2026 12:00 UTC, three days after kLedgerNow, so some transactions
        // lie in the future. The oldest is about 1092 days earlier.
        t.date = kLedgerNow.addSecs(-qint64(g.bounded(3 * 365 * 24)) * 3600 + qint64(86400) * 3);
        t.payee = QStringLiteral("Payee %1").arg(g.bounded(20));
        // Whole cents from 1 to 49999, so amounts run from 0.01 to 499.99.
        t.amount = double(g.bounded(1, 50000)) / 100;
        // bounded takes an int, while a list's size is a qsizetype.
        t.currency = currencies.at(g.bounded(int(currencies.size())));
        t.category = categories.at(g.bounded(int(categories.size())));
        const int kind = g.bounded(10);
        // Six of the ten kinds (0 to 5) are expenses, three (6 to 8) are income and one (9) is a
        // transfer.
        t.type = kind < 6 ? TxType::Expense : kind < 9 ? TxType::Income : TxType::Transfer;
        // Only wallets A and B get transactions, so wallet C keeps just its opening balance.
        t.accountID = g.bounded(2) == 0 ? kWalletA : kWalletB;
        // A transfer always goes from one of the two wallets to the other.
        if (t.type == TxType::Transfer)
            t.transferAccountID = t.accountID == kWalletA ? kWalletB : kWalletA;
        // Steady charges the subscription audit finds: one payee written two ways, and two with the
        // same mean (their order is their first appearance).
        if (i % 7 == 0) {
            // The four names rotate over every seventh transaction (i = 0, 7, 14, 21, 28, …). They
            // come after the random draws of that turn, so the sequence for later transactions is
            // unchanged.
            static const QStringList steady{QStringLiteral("Streamly"), QStringLiteral("STREAMLY"),
                                            QStringLiteral("Gym One"), QStringLiteral("Gym Two")};
            // For example, i = 0 gives Streamly, i = 7 gives STREAMLY, i = 14 gives Gym One, i =
            // 21 gives Gym Two and i = 28 gives Streamly again.
            t.payee = steady.at((i / 7) % 4);
            t.type = TxType::Expense;
            t.currency = QStringLiteral("USD");
            // Gyms always charge 30. Streamly charges 9.99 plus (i/7 mod 3) tenths: i = 0 gives
            // 9.99, i = 7 gives 10.09, i = 14 would give 10.19, and i = 28 gives 10.09.
            t.amount = t.payee.startsWith(QStringLiteral("Gym")) ? 30 : 9.99 + double((i / 7) % 3) / 10;
            // The type is forced to expense just above, so any transfer target drawn earlier is
            // dropped.
            t.transferAccountID.reset();
        }
        // Subcategories by position, so the draws above stay as they were.
        static const QStringList subcategories{QString(), QStringLiteral("Cafe"), QStringLiteral("Market")};
        // Chosen by position and not drawn. Every third transaction has no subcategory, and the
        // others alternate between Cafe and Market.
        t.subcategory = subcategories.at(i % 3);
        // The split draw happens only for expenses, because && short-circuits. About one expense
        // in eight is split in two.
        if (t.type == TxType::Expense && g.bounded(8) == 0) {
            Split a;
            a.category = categories.at(g.bounded(int(categories.size())));
            // The two splits use positions i+1 and i+2. The parent and its two splits therefore
            // each carry a different subcategory.
            a.subcategory = subcategories.at((i + 1) % 3);
            // One third of the amount goes to the first split.
            a.amount = t.amount / 3;
            Split b;
            b.category = categories.at(g.bounded(int(categories.size())));
            b.subcategory = subcategories.at((i + 2) % 3);
            // The second split takes whatever the first leaves, so together they make up the
            // parent's amount.
            b.amount = t.amount - a.amount;
            t.splits = {a, b};
        }
        out.append(t);
    }
    return out;
}

// One named change to the document. apply gets the store and the path of the local data file; only
// the reload edit uses the path. When mostMonthsComputed is -1, the month count is not checked;
// otherwise it caps how many months the owner may sum again for that change.
struct Edit
{
    const char* name;
    std::function<void(AppStore&, const QString& file)> apply;
    // A change of one or two transactions must not sum every month again.
    int mostMonthsComputed = -1;
};

// Returns a copy of the transaction at that position in the current document. Adds and deletes
// shift the positions, so a later edit in the table acts on whatever sits there by then.
Transaction txAt(AppStore& store, qsizetype i)
{
    return store.data().transactions.at(i);
}

// The table is built once. The edits apply in this order to one store, each on top of the ones
// before, so "undo the deletion" undoes the "delete with undo offered" just before it.
const QList<Edit>& edits()
{
    static const QList<Edit> table{
        {"add",
         [](AppStore& s, const QString&) {
             // Forty days before 10 June falls on 1 May, a month other than the current one. Only
             // that month changes, hence the bound of 1.
             Transaction t = makeTx(QStringLiteral("New"), kLedgerNow.addDays(-40), 77.7);
             t.category = QStringLiteral("Fun");
             s.add(t);
         },
         1},
        {"delete", [](AppStore& s, const QString&) { s.deleteTransactions({txAt(s, 15).id}); }, 1},
        {"edit amount",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 3);
             t.amount += 12.34;
             s.update(t);
         },
         1},
        {"edit date into another month",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 5);
             // Moving the date back 95 days changes two months: the one the transaction leaves and
             // the one it enters. Hence the bound of 2.
             t.date = t.date.addDays(-95);
             s.update(t);
         },
         2},
        {"edit currency",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 8);
             // Switches between EUR and GBP and never to USD. Either way the converted amount
             // changes, but only within the transaction's own month.
             t.currency = t.currency == QStringLiteral("EUR") ? QStringLiteral("GBP") : QStringLiteral("EUR");
             s.update(t);
         },
         1},
        {"edit type to income",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 9);
             t.type = TxType::Income;
             // An income carries no splits, so any splits from the sample are removed with the
             // type change.
             t.splits.clear();
             s.update(t);
         },
         1},
        {"edit type to transfer",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 11);
             t.type = TxType::Transfer;
             // Targets wallet B whichever wallet the transaction is in.
             t.transferAccountID = kWalletB;
             s.update(t);
         },
         1},
        {"edit wallet",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 12);
             // Moves the transaction to the other wallet. That changes balances but still touches
             // only one month of sums.
             t.accountID = t.accountID == kWalletA ? kWalletB : kWalletA;
             s.update(t);
         },
         1},
        {"edit category and splits",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 20);
             t.type = TxType::Expense;
             // A category that no sample transaction has. The budget checks look it up among their
             // categories.
             t.category = QStringLiteral("Brand new");
             Split a;
             a.category = QStringLiteral("Rent");
             a.amount = t.amount / 2;
             Split b;
             b.category = QStringLiteral("Brand new");
             b.amount = t.amount - a.amount;
             t.splits = {a, b};
             s.update(t);
         },
         1},
        {"edit subcategory",
         [](AppStore& s, const QString&) {
             Transaction t = txAt(s, 21);
             t.type = TxType::Expense;
             t.category = QStringLiteral("Food");
             t.subcategory =
                 t.subcategory == QStringLiteral("Cafe") ? QStringLiteral("Market") : QStringLiteral("Cafe");
             t.splits.clear();
             s.update(t);
         },
         1},
        {"edit a split's subcategory",
         [](AppStore& s, const QString&) {
             // Gives the transaction a subcategory, Bakery, that appears nowhere else. The budget
             // checks also list it.
             Transaction t = txAt(s, 22);
             t.type = TxType::Expense;
             Split a;
             a.category = QStringLiteral("Food");
             a.subcategory = QStringLiteral("Cafe");
             a.amount = t.amount / 4;
             Split b;
             b.category = QStringLiteral("Food");
             b.subcategory = QStringLiteral("Bakery");
             b.amount = t.amount - a.amount;
             t.splits = {a, b};
             s.update(t);
         },
         1},
        {"a budget added and one changed",
         [](AppStore& s, const QString&) {
             // Budgets alone change. The transaction sums are untouched, so no month may be summed
             // again (bound 0).
             s.edit(DocumentChange::Budgets, [](AppData& d) {
                 Budget market;
                 market.category = QStringLiteral("Fun");
                 market.subcategory = QStringLiteral("Market");
                 market.monthlyLimit = 20;
                 market.rollover = true;
                 d.budgets.append(market);
                 // Budget 0 is the Food budget from SetUp; its limit goes from 400 to 380.
                 d.budgets[0].monthlyLimit = 380;
             });
         },
         0},
        {"a steady charge made irregular",
         [](AppStore& s, const QString&) {
             // SetUp asserts three detected subscriptions, so a Gym Two charge is present to be
             // found here.
             const auto& txs = s.data().transactions;
             const auto it = std::find_if(txs.cbegin(), txs.cend(),
                                          [](const Transaction& t) { return t.payee == QStringLiteral("Gym Two"); });
             Transaction t = *it;
             // Puts one charge far from the gym's usual 30, which changes what the subscription
             // audit finds.
             t.amount = 900;
             s.update(t);
         },
         1},
        {"a steady charge added in another spelling",
         [](AppStore& s, const QString&) {
             // A third spelling of the same payee, dated two days before now, with an amount close
             // to the others.
             Transaction t = makeTx(QStringLiteral("streamly"), kLedgerNow.addDays(-2), 10.05);
             s.add(t);
         },
         1},
        {"delete with undo offered", [](AppStore& s, const QString&) { s.notices().deleteWithUndo({txAt(s, 30).id}); },
         1},
        {"undo the deletion", [](AppStore& s, const QString&) { s.notices().undoDelete(); }, 1},
        {"recategorise several",
         [](AppStore& s, const QString&) {
             // The three positions are spread through the list, so the changed transactions may
             // lie in several months. No bound is set.
             s.bulkRecategorize({txAt(s, 40).id, txAt(s, 140).id, txAt(s, 240).id}, QStringLiteral("Health"));
         }},
        {"import a batch",
         [](AppStore& s, const QString&) {
             // Repeats the first 40 sample draws (see sampleTransactions), so the ledger gets
             // lookalike transactions spread over three years.
             QList<Transaction> batch = sampleTransactions(40);
             s.addTransactions(batch);
         }},
        {"exchange rate",
         [](AppStore& s, const QString&) {
             // Every EUR amount converts differently, in any month, so no bound is set.
             s.edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("EUR")] = 1.25; });
         }},
        {"base currency",
         [](AppStore& s, const QString&) {
             // Changes the base currency and, in the same change, gives USD a rate, since USD is
             // no longer the base.
             s.edit(DocumentChange::Settings, [](AppData& d) {
                 d.settings.baseCurrency = QStringLiteral("EUR");
                 d.fxRates[QStringLiteral("USD")] = 0.8;
             });
         }},
        {"a wallet renamed",
         [](AppStore& s, const QString&) {
             // A name enters no sum, so no month may be summed again.
             s.edit(DocumentChange::Accounts, [](AppData& d) { d.accounts[0].name = QStringLiteral("Renamed"); });
         },
         0},
        {"a wallet's currency changed",
         [](AppStore& s, const QString&) {
             // accounts[0] is wallet A at this point in the sequence.
             s.edit(DocumentChange::Accounts, [](AppData& d) { d.accounts[0].currency = QStringLiteral("GBP"); });
         }},
        {"a wallet added",
         [](AppStore& s, const QString&) {
             s.edit(DocumentChange::Accounts, [](AppData& d) {
                 Account w;
                 w.name = QStringLiteral("New");
                 w.openingBalance = 10;
                 // Prepending shifts the wallets along: wallet A is now at index 1 and becomes the
                 // target of the next edit.
                 d.accounts.prepend(w);
             });
         }},
        {"an opening balance changed",
         [](AppStore& s, const QString&) {
             // An opening balance enters the balances but not the monthly sums, hence the bound of
             // 0.
             s.edit(DocumentChange::Accounts, [](AppData& d) { d.accounts[1].openingBalance += 99.5; });
         },
         0},
        {"edit without a description",
         [](AppStore& s, const QString&) {
             // Edits the document directly, without the targeted calls used above (add, update,
             // delete), so the owner gets no per-transaction detail of what changed.
             s.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions[50].amount += 1; });
         }},
        {"reload from disk",
         [](AppStore& s, const QString& file) {
             // Writes a changed copy of the document to the local file and has the sync folder
             // load it. The change therefore arrives as a reload rather than through store edits.
             AppData disk = s.data();
             disk.transactions[60].amount += 500;
             // Moves one transaction back three months, so the reload changes both the month it
             // leaves and the month it enters.
             disk.transactions[61].date = disk.transactions[61].date.addMonths(-3);
             disk.transactions.removeAt(62);
             // value() unwraps the encoded bytes; the document here is one the store itself holds.
             writeFile(file, DataFile::encode(disk).value());
             s.syncFolder().reloadFromDisk();
         }},
    };
    return table;
}

// Each test runs once per zone name given in the instantiation at the end of the file.
class LedgerFiguresTest : public StoreFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // Made fresh in SetUp from the file written there, so each test starts from the same document.
    std::unique_ptr<AppStore> store;

    void SetUp() override
    {
        // Rates for the two non-base currencies, set against the USD base.
        AppData doc;
        doc.settings.baseCurrency = QStringLiteral("USD");
        doc.fxRates = {{QStringLiteral("EUR"), 1.1}, {QStringLiteral("GBP"), 1.3}};
        Account a;
        a.id = kWalletA;
        a.name = QStringLiteral("A");
        a.openingBalance = 1200;
        Account b;
        b.id = kWalletB;
        b.name = QStringLiteral("B");
        // A credit card in EUR with a negative opening balance, so both liabilities and currency
        // conversion reach the wallet figures.
        b.type = AccountType::CreditCard;
        b.currency = QStringLiteral("EUR");
        b.openingBalance = -300;
        Account c;
        // Wallet C gets no id set here and no sample transactions, so its balance is just its
        // opening 50.
        c.name = QStringLiteral("C");
        c.openingBalance = 50;
        doc.accounts = {a, b, c};
        Budget food;
        food.category = QStringLiteral("Food");
        food.monthlyLimit = 400;
        food.rollover = true;
        Budget fun;
        fun.category = QStringLiteral("Fun");
        fun.monthlyLimit = 150;
        Budget cafe;
        cafe.category = QStringLiteral("Food");
        cafe.subcategory = QStringLiteral("Cafe");
        cafe.monthlyLimit = 60;
        cafe.rollover = true;
        // No limit is set on this budget.
        Budget nothing; // a subcategory nothing is spent on
        nothing.category = QStringLiteral("Rent");
        nothing.subcategory = QStringLiteral("Garage");
        Budget unspent; // a category nothing is spent on
        unspent.category = QStringLiteral("Gifts");
        unspent.monthlyLimit = 10;
        unspent.rollover = true;
        doc.budgets = {food, fun, cafe, nothing, unspent};
        // Six hundred transactions, so every month of the three-year span has a good number of
        // entries.
        doc.transactions = sampleTransactions(600);
        // The document goes to disk first, so the store under test loads it the same way it loads
        // a real file.
        writeFile(localFile(), DataFile::encode(doc).value());
        store = makeStore();
        // Confirms that all 600 loaded; later positional edits depend on that.
        ASSERT_EQ(store->data().transactions.size(), 600);
        // Streamly and STREAMLY count as one subscription; with the two gyms that makes three.
        ASSERT_EQ(reports::detectSubscriptions(store->data()).size(), 3); // Streamly and both gyms
    }

    // Compares every wallet and dashboard figure the owner keeps with the pure function's result,
    // over the store's current document.
    void expectSameWallets(LedgerFigures& figures)
    {
        const AppData& data = store->data();
        const QList<double> pureBalances = Balances::currentBalances(data);
        const QList<double> balances = figures.currentBalances();
        ASSERT_EQ(balances.size(), pureBalances.size());
        for (qsizetype i = 0; i < balances.size(); ++i)
            EXPECT_TRUE(sameCents(pureBalances[i], balances[i], "balance"));
        // Read at two times, now and seven months earlier, so figures that depend on the reading
        // month are checked away from the latest data.
        for (const QDateTime& now : {kLedgerNow, kLedgerNow.addMonths(-7)}) {
            const WalletsOverview pure = WalletFigures::overview(data, now);
            const WalletsOverview kept = figures.walletsOverview(now);
            EXPECT_TRUE(sameCents(pure.totals.netWorth, kept.totals.netWorth, "net worth"));
            EXPECT_TRUE(sameCents(pure.totals.totalAssets, kept.totals.totalAssets, "assets"));
            EXPECT_TRUE(sameCents(pure.totals.totalLiabilities, kept.totals.totalLiabilities, "liabilities"));
            // Whether each wallet is active is a flag, so it is compared exactly rather than to
            // the cent.
            EXPECT_EQ(kept.active, pure.active);
            ASSERT_EQ(kept.activeBalances.size(), pure.activeBalances.size());
            for (qsizetype i = 0; i < kept.activeBalances.size(); ++i)
                EXPECT_TRUE(sameCents(pure.activeBalances[i], kept.activeBalances[i], "active balance"));
            ASSERT_EQ(kept.summary.has_value(), pure.summary.has_value());
            if (pure.summary) {
                EXPECT_EQ(kept.summary->count, pure.summary->count);
                EXPECT_EQ(kept.summary->biggest, pure.summary->biggest);
                EXPECT_TRUE(sameCents(pure.summary->biggestValue, kept.summary->biggestValue, "biggest"));
                EXPECT_EQ(kept.summary->mostActive, pure.summary->mostActive);
                EXPECT_EQ(kept.summary->mostActiveCount, pure.summary->mostActiveCount);
                EXPECT_EQ(kept.summary->insight, pure.summary->insight);
                ASSERT_EQ(kept.summary->byType.size(), pure.summary->byType.size());
                for (qsizetype i = 0; i < kept.summary->byType.size(); ++i) {
                    EXPECT_EQ(kept.summary->byType[i].type, pure.summary->byType[i].type);
                    EXPECT_TRUE(sameCents(pure.summary->byType[i].total, kept.summary->byType[i].total, "type"));
                }
            }
            ASSERT_EQ(kept.history.size(), pure.history.size());
            for (qsizetype i = 0; i < kept.history.size(); ++i) {
                EXPECT_EQ(kept.history[i].month, pure.history[i].month);
                EXPECT_TRUE(sameCents(pure.history[i].value, kept.history[i].value, "net worth history"));
            }
            EXPECT_EQ(kept.showsChart, pure.showsChart);

            // Anomalies are compared by their text alone, in the order given.
            auto texts = [](const QList<Anomaly>& list) {
                QStringList out;
                for (const Anomaly& a : list)
                    out << a.text;
                return out;
            };
            EXPECT_EQ(texts(figures.anomalies(now)), texts(Anomalies::anomalies(data, now)));

            const DashboardOverview pureBoard = DashboardFigures::overview(data, now);
            const DashboardOverview board = figures.dashboardOverview(now);
            // These dashboard parts are compared as whole values with their equality operators;
            // only the hero numbers are compared to the cent.
            EXPECT_EQ(board.tiles, pureBoard.tiles);
            EXPECT_EQ(board.history, pureBoard.history);
            EXPECT_EQ(board.projection, pureBoard.projection);
            EXPECT_EQ(board.budgets, pureBoard.budgets);
            EXPECT_EQ(board.budgetLimits, pureBoard.budgetLimits);
            EXPECT_EQ(board.hero.shown, pureBoard.hero.shown);
            EXPECT_TRUE(sameCents(pureBoard.hero.netWorth, board.hero.netWorth, "hero net worth"));
            EXPECT_TRUE(sameCents(pureBoard.hero.assets, board.hero.assets, "hero assets"));
            EXPECT_TRUE(sameCents(pureBoard.hero.liabilities, board.hero.liabilities, "hero liabilities"));
            EXPECT_TRUE(sameCents(pureBoard.hero.safeToSpend, board.hero.safeToSpend, "safe to spend"));
            EXPECT_TRUE(sameCents(pureBoard.hero.change, board.hero.change, "change"));
            EXPECT_EQ(board.hero.hasChange, pureBoard.hero.hasChange);
            EXPECT_EQ(board.hero.hasSparkline, pureBoard.hero.hasSparkline);
            ASSERT_EQ(board.hero.history.size(), pureBoard.hero.history.size());
            for (qsizetype i = 0; i < board.hero.history.size(); ++i)
                EXPECT_TRUE(sameCents(pureBoard.hero.history[i].value, board.hero.history[i].value, "hero history"));
        }
    }

    // A budget's spending per category and subcategory, its rollover and the page's order: the
    // same amounts added in the same order, so the same bits.
    void expectSameBudgets(LedgerFigures& figures, const QDateTime& now)
    {
        // Budget lines are compared whole and exactly, as the comment above allows.
        const AppData& data = store->data();
        EXPECT_EQ(figures.budgetLines(now), planning::budgetLines(data, now));
        const QStringList categories{QStringLiteral("Food"),      QStringLiteral("Rent"),   QStringLiteral("Fun"),
                                     QStringLiteral("Brand new"), QStringLiteral("Health"), QStringLiteral("Gifts")};
        const QStringList subcategories{QString(), QStringLiteral("Cafe"), QStringLiteral("Market"),
                                        QStringLiteral("Bakery"), QStringLiteral("Garage")};
        // Seven months: the reading month and the six before it. Each month is checked for every
        // category paired with every subcategory, including the empty one.
        for (int k = 0; k <= 6; ++k) {
            const QDateTime month = now.addMonths(-k);
            for (const QString& category : categories) {
                for (const QString& subcategory : subcategories) {
                    EXPECT_EQ(figures.spent(category, subcategory, month),
                              PeriodFigures::spent(data, category, subcategory, month))
                        << category.toStdString() << " / " << subcategory.toStdString() << " " << k;
                }
            }
        }
    }

    // Every figure the owner keeps equals the pure function's over the store's document.
    void expectSameFigures(LedgerFigures& figures, const std::string& after)
    {
        // Names the step in every failure message from this call, so a failure after an edit says
        // which edit it followed.
        SCOPED_TRACE("after: " + after);
        const AppData& data = store->data();
        expectSameWallets(figures);
        // Found the same way and in the same order: the same figures to the last bit.
        EXPECT_EQ(figures.detectSubscriptions(), reports::detectSubscriptions(data));
        // Three reading times: now, 400 days earlier, and 14 months earlier plus five days. The
        // last lands on a different day of its month than the first two.
        for (const QDateTime& now : {kLedgerNow, kLedgerNow.addDays(-400), kLedgerNow.addMonths(-14).addDays(5)}) {
            SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
            expectSameBudgets(figures, now);
            // Thirty months back covers past the three-year span when read 14 months or 400 days
            // earlier.
            const QList<MonthlyHistoryEntry> pureMonths = PeriodFigures::monthlyHistory(data, 30, now);
            const QList<MonthlyHistoryEntry> months = figures.monthlyHistory(30, now);
            ASSERT_EQ(months.size(), pureMonths.size());
            for (qsizetype i = 0; i < months.size(); ++i) {
                EXPECT_EQ(months[i].month, pureMonths[i].month);
                // A month's figures are the same amounts added in the same order: the same bits.
                EXPECT_EQ(months[i].income, pureMonths[i].income) << i;
                EXPECT_EQ(months[i].expenses, pureMonths[i].expenses) << i;
                // Each month's category split is compared whole, by equality, for every month in
                // the history.
                EXPECT_EQ(figures.spendByCategoryInMonthOf(months[i].month),
                          PeriodFigures::spendByCategoryInMonthOf(data, months[i].month));
            }
            EXPECT_TRUE(sameCents(PeriodFigures::avgMonthlyIncome(data, now), figures.avgMonthlyIncome(now), "income"));
            // A span that ends three days before the reading time and does not start or end on a
            // month boundary.
            const Totals pureSpan = PeriodFigures::totals(data, now.addDays(-200), now.addDays(-3));
            const Totals span = figures.totals(now.addDays(-200), now.addDays(-3));
            EXPECT_TRUE(sameCents(pureSpan.income, span.income, "span income"));
            EXPECT_TRUE(sameCents(pureSpan.expenses, span.expenses, "span expenses"));
            // Categories are compared by position, so the owner must list them in the pure
            // function's order.
            const QList<CategoryTotal> pureCats = PeriodFigures::spendByCategory(data, now.addDays(-100), now);
            const QList<CategoryTotal> cats = figures.spendByCategory(now.addDays(-100), now);
            ASSERT_EQ(cats.size(), pureCats.size());
            for (qsizetype i = 0; i < cats.size(); ++i) {
                EXPECT_EQ(cats[i].category, pureCats[i].category);
                EXPECT_TRUE(sameCents(pureCats[i].total, cats[i].total, "category"));
            }
            // Passes over a window that read only the window's stretch of the list: the same figures.
            const QDateTime from = now.addDays(-45);
            // windowed runs the pure pass inside the owner. Comparing it with the same pass called
            // directly checks that the narrowed list changes no result.
            EXPECT_EQ(figures.windowed([&] { return calendar::dayFigures(data, from, now); }),
                      calendar::dayFigures(data, from, now));
            EXPECT_EQ(figures.windowed([&] { return PeriodFigures::transactionsInMonthOf(data, now); }),
                      PeriodFigures::transactionsInMonthOf(data, now));
            EXPECT_EQ(figures.windowed([&] { return PeriodFigures::transactionsOnDay(data, from); }),
                      PeriodFigures::transactionsOnDay(data, from));
            EXPECT_EQ(figures.windowed([&] { return PeriodFigures::spent(data, QStringLiteral("Food"), {}, now); }),
                      PeriodFigures::spent(data, QStringLiteral("Food"), {}, now));
            for (reports::ReportRange range : reports::allRanges()) {
                SCOPED_TRACE(reports::rangeName(range).toStdString());
                const reports::ReportContentFigures pure = reports::reportContentFigures(data, range, now);
                const reports::ReportContentFigures kept = figures.reportContentFigures(range, now);
                EXPECT_EQ(kept.thisMonth, pure.thisMonth);
                EXPECT_EQ(kept.avgSpend, pure.avgSpend);
                EXPECT_EQ(kept.avgSave, pure.avgSave);
                EXPECT_EQ(kept.month, pure.month);
                EXPECT_EQ(kept.history, pure.history);
                EXPECT_EQ(kept.categories, pure.categories);
                EXPECT_TRUE(sameCents(pure.yoy.lastYear, kept.yoy.lastYear, "last year"));
                EXPECT_TRUE(sameCents(pure.yoy.priorYear, kept.yoy.priorYear, "prior year"));
                // Compared within 1e-9 rather than to the cent.
                EXPECT_NEAR(kept.yoy.change, pure.yoy.change, 1e-9);
            }
        }
    }
};

TEST_P(LedgerFiguresTest, AfterEachEditTheKeptFiguresEqualThePureOnes)
{
    // The zone name comes from the instantiation at the end of the file.
    const char* zone = GetParam();
    ScopedZone guard(zone);
    // Made after SetUp has loaded the document, so its first reads sum the whole ledger.
    LedgerFigures figures(*store);
    expectSameFigures(figures, "load");
    // The sample covers about three years, so the first full check has summed at least 36 months.
    EXPECT_GE(figures.monthsComputed(), 36); // read from the months, not from the pure functions
    for (const Edit& edit : edits()) {
        const int before = figures.monthsComputed();
        edit.apply(*store, localFile());
        // Waits until the store has settled after the edit; the test stops here if it does not.
        ASSERT_TRUE(settle(*store)) << edit.name;
        // Read once for the current month only, as a page redrawing after the change does.
        EXPECT_EQ(figures.totalsInMonthOf(kLedgerNow), PeriodFigures::totalsInMonthOf(store->data(), kLedgerNow))
            << edit.name;
        (void)figures.monthlyHistory(30, kLedgerNow);
        // Only edits with a bound are counted. For example, "edit date into another month" may add
        // at most 2: the month the transaction left and the month it entered.
        if (edit.mostMonthsComputed >= 0) {
            EXPECT_LE(figures.monthsComputed() - before, edit.mostMonthsComputed) << edit.name;
        }
        expectSameFigures(figures, edit.name);
        // Every later edit builds on this one's state, so a fatal failure ends the run rather than
        // carrying it on.
        if (HasFatalFailure())
            return;
    }
}

// Changes too large to follow id by id (here every change, as deleting a whole ledger or bringing
// it back is at 100k) are summed anew on a worker: read once the worker is done, or at once while
// it works, every figure equals the pure function's. A whole ledger deleted and brought back too.
TEST_P(LedgerFiguresTest, ChangesTooLargeToFollowAreSummedAnewOnAWorker)
{
    ScopedZone guard(GetParam());
    // A value of 0 makes every change count as too large to follow id by id.
    LedgerFigures::setFollowedIdsForTesting(0);
    // Resets the value to -1 however the test ends, even after a fatal failure, so it does not
    // carry into the tests that follow.
    const auto restore = qScopeGuard([] { LedgerFigures::setFollowedIdsForTesting(-1); });
    LedgerFigures figures(*store);
    expectSameFigures(figures, "load");
    // A copy of the shared table, extended with two whole-ledger steps that are checked without a
    // month bound.
    QList<Edit> steps = edits();
    steps.append({"every transaction deleted with undo offered",
                  [](AppStore& s, const QString&) {
                      // Gathers the id of every transaction, so the next call removes the whole
                      // ledger in one change.
                      QSet<QUuid> all;
                      for (const Transaction& t : s.data().transactions)
                          all.insert(t.id);
                      s.notices().deleteWithUndo(all);
                  },
                  -1});
    steps.append({"every transaction brought back", [](AppStore& s, const QString&) { s.notices().undoDelete(); }, -1});
    // Two rounds over the same store. In the first, figures are read only once the worker is done;
    // in the second, they are also read at once while it works. The second round's positional
    // edits therefore hit other transactions.
    for (const bool atOnce : {false, true}) {
        for (const Edit& edit : std::as_const(steps)) {
            const std::string when = atOnce ? " (read at once)" : " (read once summed)";
            edit.apply(*store, localFile());
            // Only the two whole-ledger steps are required to leave a worker running right after
            // the change.
            if (std::string(edit.name).starts_with("every transaction")) {
                EXPECT_TRUE(figures.isRebuilding()) << edit.name << when;
            }
            // Read before the store settles, as a page redrawing straight after the change would.
            if (atOnce)
                expectSameFigures(figures, edit.name + when);
            ASSERT_TRUE(settle(*store)) << edit.name;
            // Waits until the worker has finished before the final comparison.
            ASSERT_TRUE(waitUntil([&] { return !figures.isRebuilding(); })) << edit.name;
            expectSameFigures(figures, edit.name + when);
            if (HasFatalFailure())
                return;
        }
    }
}

// Edits spread over the years in one change (another device's save, a reload of it, rules applied
// to every transaction) leave more months to sum again than a read may sum: they are summed on a
// worker, and once it is done every figure equals the pure function's, read or not meanwhile.
TEST_P(LedgerFiguresTest, EditsSpreadOverManyMonthsAreSummedOnAWorker)
{
    ScopedZone guard(GetParam());
    LedgerFigures figures(*store);
    expectSameFigures(figures, "load");
    // Changes one transaction in every month that has any, in a single tracked change, so the
    // change is small in count but covers every month.
    const auto spread = [](AppStore& s, double by) {
        s.editTracked([by](AppData& d) -> std::optional<DocumentChange> {
            QSet<QUuid> ids;
            QSet<qint64> months;
            for (qsizetype i = 0; i < d.transactions.size(); ++i) {
                const QDate day = d.transactions.at(i).date.date();
                // A key that is distinct for each month. For example, June 2026 gives 2026·12 + 6
                // = 24318.
                const qint64 month = day.year() * 12 + day.month();
                // Only the first transaction met in each month is changed.
                if (months.contains(month))
                    continue;
                months.insert(month);
                Transaction& t = d.transactions[i];
                t.amount += by;
                ids.insert(t.id);
            }
            // Returns a change that carries the ids of the edited transactions.
            return DocumentChange::transactions({}, {}, std::move(ids));
        });
    };
    for (const bool atOnce : {false, true}) {
        const std::string when = atOnce ? " (read at once)" : " (read once summed)";
        // A different amount in each round (7, then 3), so the second round is a real change too.
        spread(*store, atOnce ? 3 : 7);
        EXPECT_TRUE(figures.isRebuilding()) << when;
        if (atOnce) {
            // Read while the worker sums them, as a page redrawing after the change does: from the
            // document, with no month summed here, and the worker's months and groups still taken.
            const int before = figures.monthsComputed();
            expectSameFigures(figures, "spread" + when);
            // While the worker runs, reads must not sum months on the calling thread; the month
            // count must stand still.
            EXPECT_EQ(figures.monthsComputed(), before) << "summed on the calling thread too";
            EXPECT_TRUE(figures.isRebuilding());
        }
        ASSERT_TRUE(waitUntil([&] { return !figures.isRebuilding(); })) << when;
        const int summed = figures.monthsComputed();
        (void)figures.currentBalances();
        EXPECT_EQ(figures.monthsComputed(), summed) << "every month came from the worker" << when;
        expectSameFigures(figures, "spread" + when);
        if (HasFatalFailure())
            return;
    }
}

// At start-up the figures are summed on a worker before the first page reads them: it ends once,
// with the document as it is by then (an edit made while it summed is in), and the reads after it
// sum nothing more on the calling thread.
TEST_P(LedgerFiguresTest, SummedOnAWorkerBeforeTheFirstRead)
{
    ScopedZone guard(GetParam());
    LedgerFigures figures(*store);
    int ended = 0;
    // Counts each time the rebuild announces its end.
    QObject::connect(&figures, &LedgerFigures::rebuildEnded, [&ended] { ++ended; });
    // Starts the background summing before any figure has been read.
    figures.sumInBackground();
    ASSERT_TRUE(figures.isRebuilding());
    figures.sumInBackground(); // a second ask while it runs starts nothing more
    for (const Edit& edit : edits()) {
        const std::string name = edit.name;
        // Two edits, picked by name, are applied while the worker sums; the figures it ends with
        // must include them.
        if (name == "edit amount" || name == "a steady charge added in another spelling")
            edit.apply(*store, localFile());
    }
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(waitUntil([&] { return !figures.isRebuilding(); }));
    // Delivers any announcement still queued before the count is checked.
    QCoreApplication::processEvents();
    // Exactly one end: the edits made during the run did not end it early or start a second run.
    EXPECT_EQ(ended, 1);
    const int summed = figures.monthsComputed();
    // The worker summed months, so the count is above zero even though nothing read the figures
    // first.
    EXPECT_GT(summed, 0);
    (void)figures.currentBalances();
    EXPECT_EQ(figures.monthsComputed(), summed) << "every month of the document came from the worker";
    expectSameFigures(figures, "summed on a worker");

    // Once summed, asking again starts nothing.
    figures.sumInBackground();
    EXPECT_FALSE(figures.isRebuilding());
}

// What a page of figures shows (reports, wallets, dashboard, budgets, subscriptions, anomalies),
// flattened to labelled numbers so two readings compare to the cent.
using Shown = QList<QPair<QString, double>>;

// Turns a page's figures into labelled numbers in a fixed order. The labels carry range names,
// dates, category keys and wallet names, so an entry missing or out of order on one side shows as
// a label mismatch.
Shown flatten(const QList<reports::ReportContentFigures>& reportsShown, const QList<double>& balances,
              const WalletsOverview& wallets, const DashboardOverview& board,
              const QList<planning::BudgetLine>& budgets, const QList<reports::DetectedSub>& subscriptions,
              const QList<Anomaly>& anomalies)
{
    Shown out;
    const auto add = [&out](const QString& label, double value) { out.append({label, value}); };
    for (const reports::ReportContentFigures& r : reportsShown) {
        // Range name plus a space, put in front of every label of that range.
        const QString range = reports::rangeName(r.range) + QLatin1Char(' ');
        add(range + QStringLiteral("this month in"), r.thisMonth.income);
        add(range + QStringLiteral("this month out"), r.thisMonth.expenses);
        add(range + QStringLiteral("avg spend"), r.avgSpend);
        add(range + QStringLiteral("avg save"), r.avgSave);
        add(range + QStringLiteral("last 12 mo spend"), r.yoy.lastYear);
        add(range + QStringLiteral("prior 12 mo spend"), r.yoy.priorYear);
        add(range + QStringLiteral("change"), r.yoy.change);
        for (const HistoryEntry& h : r.history) {
            add(range + h.date.toString(Qt::ISODate) + QStringLiteral(" in"), h.income);
            add(range + h.date.toString(Qt::ISODate) + QStringLiteral(" out"), h.expenses);
        }
        for (const CategorySeries& c : r.categories) {
            for (const SeriesPoint& p : c.value)
                add(range + c.key + QLatin1Char(' ') + p.date.toString(Qt::ISODate), p.total);
        }
    }
    for (qsizetype i = 0; i < balances.size(); ++i)
        add(QStringLiteral("balance %1").arg(i), balances[i]);
    add(QStringLiteral("net worth"), wallets.totals.netWorth);
    add(QStringLiteral("assets"), wallets.totals.totalAssets);
    add(QStringLiteral("liabilities"), wallets.totals.totalLiabilities);
    for (const NetWorthPoint& p : wallets.history)
        add(QStringLiteral("net worth at ") + p.month.toString(Qt::ISODate), p.value);
    if (wallets.summary) {
        // When there is no biggest wallet, the label ends in an empty name.
        add(QStringLiteral("biggest ") + (wallets.summary->biggest ? wallets.summary->biggest->name : QString()),
            wallets.summary->biggestValue);
        add(QStringLiteral("most active ") +
                (wallets.summary->mostActive ? wallets.summary->mostActive->name : QString()),
            wallets.summary->mostActiveCount);
        for (const AccountTypeTotal& t : wallets.summary->byType)
            add(QStringLiteral("type %1").arg(int(t.type)), t.total);
        // The insight is text; it enters with value 0 and so compares by its label alone.
        add(wallets.summary->insight, 0);
    }
    add(QStringLiteral("hero net worth"), board.hero.netWorth);
    add(QStringLiteral("safe to spend"), board.hero.safeToSpend);
    add(QStringLiteral("hero change"), board.hero.change);
    add(QStringLiteral("tile in"), board.tiles.income);
    add(QStringLiteral("tile out"), board.tiles.expenses);
    // The savings rate is a string. Like the insight, it compares as part of its label.
    add(QStringLiteral("savings rate ") + board.tiles.savingsRate, 0);
    add(QStringLiteral("projection"), board.projection.perYear);
    for (const BudgetStatusEntry& b : board.budgets)
        add(QStringLiteral("budget status ") + b.budget.category + b.budget.subcategory, b.spent);
    for (qsizetype i = 0; i < board.budgetLimits.size(); ++i)
        add(QStringLiteral("budget limit %1").arg(i), board.budgetLimits[i]);
    for (const planning::BudgetLine& line : budgets) {
        add(QStringLiteral("budget line spent ") + line.budget.category + line.budget.subcategory, line.spent);
        add(QStringLiteral("budget line limit ") + line.budget.category + line.budget.subcategory, line.limit);
    }
    for (const reports::DetectedSub& sub : subscriptions) {
        // The last charge's time, to the millisecond, is part of the label, so a differing last
        // charge fails as a label.
        add(QStringLiteral("subscription ") + sub.name + QLatin1Char(' ') + sub.last.toString(Qt::ISODateWithMs),
            sub.monthly);
        add(QStringLiteral("charges of ") + sub.name, sub.count);
    }
    for (const Anomaly& a : anomalies)
        add(a.text, 0);
    return out;
}

// What a page shows when it reads the kept figures at `now`.
Shown shownBy(LedgerFigures& kept, const QDateTime& now)
{
    // Collects one report per range, in the order allRanges gives.
    QList<reports::ReportContentFigures> reportsShown;
    for (reports::ReportRange range : reports::allRanges())
        reportsShown.append(kept.reportContentFigures(range, now));
    // The open page's reading, taken only from the owner's kept figures.
    return flatten(reportsShown, kept.currentBalances(), kept.walletsOverview(now), kept.dashboardOverview(now),
                   kept.budgetLines(now), kept.detectSubscriptions(), kept.anomalies(now));
}

// What a page built afresh shows at `now`: the figures worked out from the document alone.
Shown shownBy(const AppData& data, const QDateTime& now)
{
    // The same ranges and the same order as the kept reading, so the two flattened lists line up
    // pair by pair.
    QList<reports::ReportContentFigures> reportsShown;
    for (reports::ReportRange range : reports::allRanges())
        reportsShown.append(reports::reportContentFigures(data, range, now));
    // The fresh page's reading, taken from the pure functions over the document alone.
    return flatten(reportsShown, Balances::currentBalances(data), WalletFigures::overview(data, now),
                   DashboardFigures::overview(data, now), planning::budgetLines(data, now),
                   reports::detectSubscriptions(data), Anomalies::anomalies(data, now));
}

// Compares two readings entry by entry. Sizes and labels must match exactly, and values to the
// cent.
void expectSameShown(const Shown& open, const Shown& fresh)
{
    // A size mismatch stops the comparison, since the pairs after it would not line up.
    ASSERT_EQ(open.size(), fresh.size());
    for (qsizetype i = 0; i < open.size(); ++i) {
        // A fatal stop at the first differing label, since every later pair would be misaligned.
        ASSERT_EQ(open[i].first, fresh[i].first);
        EXPECT_TRUE(sameCents(fresh[i].second, open[i].second, qPrintable(open[i].first)));
    }
}

// Adds, edits and deletes while a page is open, made as a user makes them: each at the time on
// the clock, which stands still while the change is stored and the open page redraws (all within
// one millisecond of a real clock), then moves on. After each step the open page shows what a
// page built afresh a moment later shows.
TEST_P(LedgerFiguresTest, AnOpenPageShowsAfterEachStepWhatAPageBuiltAfreshShows)
{
    // The zone name comes from the instantiation at the end of the file.
    ScopedZone guard(GetParam());
    // Between whole seconds, so no stored transaction sits on a boundary the moving clock crosses.
    QDateTime clockNow = kLedgerNow.addMSecs(17 * 60 * 1000 + 23456);
    // Clock::now reads clockNow by reference, so each change to clockNow moves the clock the code
    // under test sees.
    Clock::setSourceForTesting([&clockNow] { return clockNow; });
    struct RestoreClock
    {
        // Puts back the default clock source however the test ends.
        ~RestoreClock() { Clock::setSourceForTesting({}); }
    } restore;

    LedgerFigures kept(*store);
    // The page as first drawn, from the kept figures at the clock's time.
    Shown open = shownBy(kept, Clock::now());
    // Each time the document changes, the open page is redrawn from the kept figures at that
    // moment. Using the store as context ends the connection if the store goes.
    QObject::connect(store.get(), &AppStore::documentChanged, store.get(), [&] { open = shownBy(kept, Clock::now()); });

    // As the quick add makes one: dated now, in the base currency, the rules applied.
    QList<QUuid> added;
    // Records each added id in order: 0 is Corner shop, 1 Bakery, 2 Hardware, 3 Salary, 4 Streamly
    // and, later, 5 Kiosk. The steps below refer to them by these positions.
    const auto quickAdd = [&](TxType type, double amount, const QString& payee) {
        Transaction t;
        t.date = Clock::now();
        t.payee = payee;
        t.category = QStringLiteral("Food");
        t.amount = amount;
        // Always the store's current base currency, so no conversion is involved.
        t.currency = store->data().settings.baseCurrency;
        t.type = type;
        t.accountID = kWalletA;
        // The rules are applied before the transaction is stored, so it is stored with whatever
        // they set.
        store->rules().applyRulesToTransaction(t);
        store->add(t);
        added.append(t.id);
    };
    // Fetches a transaction's current stored version by id. If it is gone, it records a failure
    // and returns a default transaction.
    const auto stored = [&](const QUuid& id) {
        for (const Transaction& t : store->data().transactions) {
            if (t.id == id)
                return t;
        }
        ADD_FAILURE() << "no transaction " << id.toString().toStdString();
        return Transaction();
    };
    struct Step
    {
        const char* name;
        std::function<void()> act;
    };
    const QList<Step> steps{
        {"an expense added", [&] { quickAdd(TxType::Expense, 40.36, QStringLiteral("Corner shop")); }},
        {"another", [&] { quickAdd(TxType::Expense, 12.5, QStringLiteral("Bakery")); }},
        {"a third", [&] { quickAdd(TxType::Expense, 99.99, QStringLiteral("Hardware")); }},
        {"an income added", [&] { quickAdd(TxType::Income, 1500, QStringLiteral("Salary")); }},
        {"a steady charge added", [&] { quickAdd(TxType::Expense, 9.99, QStringLiteral("Streamly")); }},
        {"the first one's amount edited",
         [&] {
             Transaction t = stored(added[0]);
             t.amount = 140.36;
             store->update(t);
         }},
        {"an old one dated now",
         [&] {
             // A sample transaction, possibly years old, moved to the current moment. Its old
             // month and the current month both change.
             Transaction t = txAt(*store, 200);
             t.date = Clock::now();
             store->update(t);
         }},
        {"the income made an expense",
         [&] {
             Transaction t = stored(added[3]);
             // The type changes and everything else stays.
             t.type = TxType::Expense;
             store->update(t);
         }},
        {"the second one moved to the other wallet",
         [&] {
             Transaction t = stored(added[1]);
             t.accountID = kWalletB;
             store->update(t);
         }},
        {"the third one deleted", [&] { store->deleteTransactions({added[2]}); }},
        {"the first one deleted with undo offered", [&] { store->notices().deleteWithUndo({added[0]}); }},
        {"the deletion undone", [&] { store->notices().undoDelete(); }},
        {"one more added", [&] { quickAdd(TxType::Expense, 7.25, QStringLiteral("Kiosk")); }},
        {"recategorised",
         [&] {
             // Ids 1 and 5 are the Bakery and Kiosk expenses.
             store->bulkRecategorize({added[1], added[5]}, QStringLiteral("Fun"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Seconds apart: a user's next change.
        clockNow = clockNow.addMSecs(61500);
        // Applying the step fires documentChanged, which redraws the open page at this clock time.
        step.act();
        // The clock has moved on when the page is built afresh.
        clockNow = clockNow.addMSecs(750);
        // The fresh page is built 750 ms later than the open page's redraw.
        const Shown fresh = shownBy(store->data(), Clock::now());
        expectSameShown(open, fresh);
        // The owner is read again at the later time too, checking its own next redraw against the
        // fresh page.
        expectSameShown(shownBy(kept, Clock::now()), fresh); // and the open page's next redraw
        if (HasFatalFailure())
            return;
    }
}

// An owner made while a page already listens (and so reads after the page) is still current when
// that page reads it during the announcement.
TEST_P(LedgerFiguresTest, APageConnectedFirstReadsCurrentFigures)
{
    // The zone name comes from the instantiation at the end of the file.
    ScopedZone guard(GetParam());
    Totals seen;
    std::unique_ptr<LedgerFigures> figures;
    // Connected before the owner exists. The lambda reads figures only when the signal fires, by
    // which time the owner has been made.
    QObject::connect(store.get(), &AppStore::documentChanged, store.get(),
                     [&] { seen = figures->totalsInMonthOf(kLedgerNow); });
    // Made after the page's connection. Qt calls connected slots in the order they were connected,
    // so the page's slot runs before any slot the owner adds.
    figures = std::make_unique<LedgerFigures>(*store);
    (void)figures->totalsInMonthOf(kLedgerNow);
    Transaction t = makeTx(QStringLiteral("Now"), kLedgerNow, 1000);
    store->add(t);
    // The page's read, made during the announcement, must already include the new 1000.
    EXPECT_EQ(seen, PeriodFigures::totalsInMonthOf(store->data(), kLedgerNow));
    t.amount = 3;
    // The amount drops from 1000 to 3 in the same month. The page's read must follow the change.
    store->update(t);
    EXPECT_EQ(seen, PeriodFigures::totalsInMonthOf(store->data(), kLedgerNow));
}

// Each test runs under three zones, whose local month boundaries fall at different UTC times.
INSTANTIATE_TEST_SUITE_P(Zones, LedgerFiguresTest, ::testing::Values("UTC", "Europe/Berlin", "America/Sao_Paulo"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so each
                             // slash in a zone name becomes an underscore; for example,
                             // "Europe/Berlin" becomes "Europe_Berlin".
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '/')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
