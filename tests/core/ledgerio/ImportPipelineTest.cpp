/*
 * Tests the import pipeline's text builders, its row building with duplicate flags, wallet
 * matching, the sign flip, and its two commit paths (statement and assistant) against a store from
 * StoreFixture. Each fixture test starts from its own store, and the helpers build transactions
 * and rows with fresh ids. The commit tests first add a market rule and a round-up goal, then read
 * store->data() afterwards to check order, categories, wallet and goal savings. Tests that commit
 * the same input twice check that rows already stored stay out.
 */
#include "StoreTestSupport.h"
#include "TempStore.h"

#include "core/ledgerio/ImportPipeline.h"

#include <limits>

using namespace kv;
using namespace kv::test;
using namespace kv::importpipeline;

namespace {

// One shared instant, so transactions built without a date fall on the same day and time and can
// meet the duplicate check.
const QDateTime kPipelineNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// Each call gets a new id, so two transactions with the same payee and amount are still separate
// records. Unless told otherwise they are USD expenses in "Other" at kPipelineNoon.
Transaction txOf(const QString& payee, double amount, TxType type = TxType::Expense,
                 const QDateTime& date = kPipelineNoon)
{
    Transaction t = makeTx(payee, date, amount);
    // A fresh id per transaction lets the commit tests find stored rows by id. It also lets the
    // repeated commits recognise rows that are already in the store.
    t.id = QUuid::createUuid();
    t.type = type;
    t.currency = QStringLiteral("USD");
    t.category = QStringLiteral("Other");
    return t;
}

// The aggregate order is id, tx, isDup, include, which is the reverse of this function's flag
// parameters. Every row gets its own row id, separate from the transaction's id.
ImportRow rowOf(const Transaction& tx, bool include = true, bool isDup = false)
{
    return ImportRow{QUuid::createUuid(), tx, isDup, include};
}

class ImportPipelineTest : public StoreFixture
{
protected:
    std::unique_ptr<AppStore> store = makeStore(60000);

    Account wallet(const QString& name, bool archived = false) { return addWallet(*store, name, archived); }
    // The edit names Rules and Settings because addMarketRule changes the document. The commit
    // tests rely on it to turn the "Market hall" expense into Groceries/Produce.
    void marketRule()
    {
        store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) { addMarketRule(d); });
    }
};

} // namespace

// "transaction" is singular only for a count of 1. The "Skipped" clause appears only when the
// skipped count is above zero. The wallet name goes in literally, so an empty name or one holding
// "%1 %2" is not substituted.
TEST(ImportTexts, StatementSummary)
{
    const struct
    {
        int imported, skipped;
        QString wallet, text;
    } cases[] = {
        {12, 2, "Momo", "Imported 12 transactions into Momo. Skipped 2."},
        {1, 0, "no wallet", "Imported 1 transaction into no wallet."},
        {3, 0, "Cash", "Imported 3 transactions into Cash."},
        {0, 1, "Cash", "Imported 0 transactions into Cash. Skipped 1."},
        {2, 0, "", "Imported 2 transactions into ."},
        {1234, 0, "%1 %2", "Imported 1234 transactions into %1 %2."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementSummary(c.imported, c.skipped, c.wallet), c.text);
}

// The budget count is always written, even when it is 0. The " and N transactions" clause appears
// only when the transaction count is above zero.
TEST(ImportTexts, AssistantSummary)
{
    const struct
    {
        int budgets, transactions;
        QString text;
    } cases[] = {
        {2, 0, "Added 2 budgets."},
        {1, 1, "Added 1 budget and 1 transaction."},
        {0, 3, "Added 0 budgets and 3 transactions."},
        {1, 0, "Added 1 budget."},
        {1200, 1500, "Added 1200 budgets and 1500 transactions."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assistantSummary(c.budgets, c.transactions), c.text);
}

// Only amounts that are finite and strictly positive pass. Zero, negative values, NaN and infinity
// all fail.
TEST(ImportTexts, OnlyFiniteAmountsAboveZeroAreImportable)
{
    const struct
    {
        double amount;
        bool ok;
    } cases[] = {{0.01, true},
                 {1e12, true},
                 {0, false},
                 {-5, false},
                 {std::numeric_limits<double>::quiet_NaN(), false},
                 {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(isImportableAmount(c.amount), c.ok) << c.amount;
}

// The stored "Kofi Shop" 20 expense makes the "KOFI" 20 expense a duplicate even though its payee
// text differs. The two identical "Bus" rows are not flagged against each other. The income with
// the same payee and amount is not flagged because its type differs. With the skip flag true,
// duplicates start with include false.
TEST_F(ImportPipelineTest, RowsAreFlaggedOnlyAgainstStoredTransactionsAndDuplicatesStartUnticked)
{
    store->add(txOf(QStringLiteral("Kofi Shop"), 20));
    const QList<Transaction> read = {txOf(QStringLiteral("KOFI"), 20), txOf(QStringLiteral("Bus"), 3),
                                     txOf(QStringLiteral("Bus"), 3),
                                     txOf(QStringLiteral("Kofi Shop"), 20, TxType::Income)};
    const QList<ImportRow> skipping = buildRows(store->data(), read, true);
    ASSERT_EQ(skipping.size(), 4);
    const QList<bool> dups = {skipping[0].isDup, skipping[1].isDup, skipping[2].isDup, skipping[3].isDup};
    EXPECT_EQ(dups, (QList<bool>{true, false, false, false}));
    EXPECT_FALSE(skipping[0].include);
    EXPECT_TRUE(skipping[1].include);
    EXPECT_EQ(skipping[0].tx, read[0]);
    EXPECT_NE(skipping[0].id, skipping[1].id);
    // "selected" is the ticked count: 4 found, 1 duplicate left unticked, so 3 selected. An empty
    // list gives zeros throughout.
    EXPECT_EQ(countsLine(skipping),
              "4 found \u00B7 1 look like duplicates \u00B7 3 selected. Edit any row below before importing.");

    const QList<ImportRow> keeping = buildRows(store->data(), read, false);
    EXPECT_TRUE(keeping[0].include && keeping[0].isDup);
    EXPECT_EQ(includedCount(keeping), 4);
    EXPECT_EQ(countsLine({}), "0 found \u00B7 0 look like duplicates \u00B7 0 selected. Edit any row below before "
                              "importing.");
}

// Archived wallets are passed over. Among active wallets, the first one added whose name matches
// ignoring case wins, so "MoMo" beats "momo". An empty guess matches the wallet with an empty
// name. No match gives nullopt.
TEST_F(ImportPipelineTest, TheWalletGuessMatchesTheFirstActiveWalletIgnoringCase)
{
    wallet(QStringLiteral("Momo"), true); // archived: never matched
    const Account first = wallet(QStringLiteral("MoMo"));
    wallet(QStringLiteral("momo"));
    const Account unnamed = wallet(QString());
    const struct
    {
        QString guess;
        std::optional<QUuid> id;
    } cases[] = {{"momo", first.id}, {"MOMO", first.id}, {"Cash", std::nullopt}, {"", unnamed.id}};
    for (const auto& c : cases)
        EXPECT_EQ(matchWallet(store->data(), c.guess), c.id) << c.guess.toStdString();
}

// Expense and income swap, and a transfer becomes an expense. A category is kept only when the new
// type allows it, as with "Gifts" and "Other". Otherwise it becomes "Salary" or "Groceries" as the
// table shows. The amount never changes.
TEST_F(ImportPipelineTest, TheSignButtonFlipsTheTypeAndKeepsACategoryBothListsHold)
{
    const struct
    {
        TxType type;
        QString category;
        TxType newType;
        QString newCategory;
    } cases[] = {
        {TxType::Expense, "Groceries", TxType::Income, "Salary"},
        {TxType::Income, "Salary", TxType::Expense, "Groceries"},
        {TxType::Expense, "Gifts", TxType::Income, "Gifts"},
        {TxType::Income, "Other", TxType::Expense, "Other"},
        {TxType::Transfer, "Salary", TxType::Expense, "Groceries"},
    };
    for (const auto& c : cases) {
        Transaction tx = txOf(QStringLiteral("X"), 5, c.type);
        tx.category = c.category;
        flipType(store->data(), tx);
        EXPECT_EQ(tx.type, c.newType);
        EXPECT_EQ(tx.category, c.newCategory);
        EXPECT_EQ(tx.amount, 5);
    }
}

// The market row is a day older and the refund shares the rent's instant. Afterwards the list is
// newest first: stored rent, then refund, then market, so at equal instants the stored transaction
// comes before the imported one.
TEST_F(ImportPipelineTest, CommitStoresTickedRowsInTheWalletWithRulesInDateOrderWithoutRoundUp)
{
    marketRule();
    const Account momo = wallet(QStringLiteral("Momo"));
    SavingsGoal goal;
    goal.name = QStringLiteral("Jar");
    store->edit(DocumentChange::Goals | DocumentChange::Settings, [&](AppData& d) {
        d.goals.append(goal);
        d.settings.roundUpEnabled = true;
        d.settings.roundUpGoalID = goal.id;
    });
    Transaction stored = txOf(QStringLiteral("Rent"), 900, TxType::Expense, kPipelineNoon);
    store->add(stored);
    // This is read after the hand-added rent, so only the commit's effect on the goal is compared.
    const double savedBefore = store->data().goals[0].saved;

    Transaction market = txOf(QStringLiteral("Market hall"), 30.5, TxType::Expense, kPipelineNoon.addDays(-1));
    Transaction refund = txOf(QStringLiteral("Market refund"), 5, TxType::Income, kPipelineNoon);
    refund.category = QStringLiteral("Salary");
    Transaction unticked = txOf(QStringLiteral("Bus"), 3);
    // The third row is unticked, so the commit counts it as skipped rather than imported.
    const QList<ImportRow> rows = {rowOf(market), rowOf(refund), rowOf(unticked, false, true)};

    // The summary takes its name from the wallet whose id is passed.
    const StatementOutcome outcome = commitStatement(*store, rows, momo.id);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(outcome.summary, "Imported 2 transactions into Momo. Skipped 1.");

    const TransactionList& all = store->data().transactions;
    ASSERT_EQ(all.size(), 3);
    // Same instant as the stored rent: the import follows it.
    EXPECT_EQ(all[0].id, stored.id);
    EXPECT_EQ(all[1].id, refund.id);
    EXPECT_EQ(all[1].category, "Salary");
    EXPECT_EQ(all[1].accountID, momo.id);
    EXPECT_EQ(all[2].id, market.id);
    EXPECT_EQ(all[2].category, "Groceries");
    EXPECT_EQ(all[2].subcategory, "Produce");
    EXPECT_EQ(store->data().goals[0].saved, savedBefore) << "statement rows get no round-up";
}

// rowOf ticks every row, yet includedCount gives 1. A row needs an importable amount as well as
// include to count, so the commit skips the other four.
TEST_F(ImportPipelineTest, RowsWithoutAnImportableAmountAndRowsAlreadyStoredStayOut)
{
    Transaction zero = txOf(QStringLiteral("Zero"), 0);
    Transaction nan = txOf(QStringLiteral("NaN"), std::numeric_limits<double>::quiet_NaN());
    Transaction inf = txOf(QStringLiteral("Inf"), std::numeric_limits<double>::infinity());
    Transaction negative = txOf(QStringLiteral("Negative"), -4);
    Transaction good = txOf(QStringLiteral("Good"), 4);
    const QList<ImportRow> rows = {rowOf(zero), rowOf(nan), rowOf(inf), rowOf(negative), rowOf(good)};
    EXPECT_EQ(includedCount(rows), 1);

    const StatementOutcome first = commitStatement(*store, rows, std::nullopt);
    EXPECT_EQ(first.summary, "Imported 1 transaction into no wallet. Skipped 4.");
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions[0].id, good.id);
    EXPECT_FALSE(store->data().transactions[0].accountID.has_value());

    // The same rows again (a second press, a reopened result): nothing goes in twice.
    const StatementOutcome again = commitStatement(*store, rows, std::nullopt);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(store->data().transactions.size(), 1);
}

// An id that matches no stored wallet is reported the same way as passing no wallet at all.
TEST_F(ImportPipelineTest, AWalletThatIsGoneIsNamedNoWallet)
{
    const StatementOutcome outcome =
        commitStatement(*store, {rowOf(txOf(QStringLiteral("A"), 1))}, QUuid::createUuid());
    EXPECT_EQ(outcome.summary, "Imported 1 transaction into no wallet.");
}

// The new Food budget is appended beside the existing Food budget rather than merged, giving three
// budgets. With roundUpTo 1, the 9.25 expense rounds up to 10 and puts 0.75 into the USD goal. The
// income adds nothing to the goal.
TEST_F(ImportPipelineTest, AssistantAppendsBudgetsUnmergedAndAddsTransactionsWithRulesAndRoundUp)
{
    marketRule();
    SavingsGoal goal;
    goal.currency = QStringLiteral("USD");
    Budget existing;
    existing.category = QStringLiteral("Food");
    store->edit(DocumentChange::Budgets | DocumentChange::Goals | DocumentChange::Settings, [&](AppData& d) {
        d.goals.append(goal);
        d.budgets.append(existing);
        d.settings.roundUpEnabled = true;
        d.settings.roundUpTo = 1;
        d.settings.roundUpGoalID = goal.id;
    });
    Budget food;
    food.category = QStringLiteral("Food");
    food.monthlyLimit = 300;
    Budget rent;
    rent.category = QStringLiteral("Rent");
    rent.monthlyLimit = 1200;

    Transaction expense = txOf(QStringLiteral("Market"), 9.25);
    Transaction income = txOf(QStringLiteral("Market stall"), 50, TxType::Income);
    income.category = QStringLiteral("Salary");
    const AssistantOutcome outcome = commitAssistant(*store, {food, rent}, {expense, income});
    EXPECT_EQ(outcome.summary, "Added 2 budgets and 2 transactions.");

    const AppData& d = store->data();
    ASSERT_EQ(d.budgets.size(), 3);
    EXPECT_EQ(d.budgets[1], food);
    EXPECT_EQ(d.budgets[2], rent);
    ASSERT_EQ(d.transactions.size(), 2);
    for (const Transaction& t : d.transactions) {
        if (t.id == expense.id)
            EXPECT_EQ(t.category, "Groceries");
        else
            EXPECT_EQ(t.category, "Salary");
    }
    EXPECT_NEAR(d.goals[0].saved, 0.75, 1e-9) << "the expense rounds up as a hand-added one does";

    // Again: budgets are appended again (nothing is merged), transactions never go in twice.
    const AssistantOutcome again = commitAssistant(*store, {}, {expense, income});
    // No budgets were passed and both transactions are already stored by id, so the transaction
    // clause drops out of the summary.
    EXPECT_EQ(again.summary, "Added 0 budgets.");
    EXPECT_EQ(store->data().transactions.size(), 2);
}
