/*
 * Tests the ledger's pure helpers on small hand-built data. A four-transaction fixture runs each
 * filter through ledger::filterIndices and compares the surviving indices. Further tests check the
 * signed, rate-converted net of one transaction, the distinct sorted category and tag picker lists
 * headed by "All", and how a typed tag is normalised.
 */
#include "TestStore.h"

#include "gui/transactions/LedgerLogic.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// Each transaction is shaped so some filter separates it from the rest: index 0 groceries, 1
// salary, 2 transfer, 3 dining. The expected lists below are indices in this stored order.
struct Fixture
{
    QUuid walletA = QUuid::createUuid();
    QUuid walletB = QUuid::createUuid();
    QList<Transaction> list;

    Fixture()
    {
        Transaction groceries = tx(QStringLiteral("Fresh Market"), 10, TxType::Expense, utc(2026, 3, 1, 0, 0));
        // The split names Dining, yet "category Dining" returns only index 3, which shows that
        // splits are not consulted.
        groceries.splits = {Split{QUuid::createUuid(), QStringLiteral("Dining"), {}, 10}};
        groceries.accountID = walletA;
        // The lower-case tag "coffee-run" fails the exact tag filter "Coffee" but still matches
        // the search "cof".
        groceries.tags = {QStringLiteral("coffee-run")};
        Transaction salary =
            tx(QStringLiteral("Acme"), 100, TxType::Income, utc(2026, 4, 1, 0, 0), QStringLiteral("Salary"));
        salary.note = QStringLiteral("March pay");
        // The transfer has an empty payee. Its mid-March date puts it inside the March period.
        Transaction transfer = tx(QString(), 50, TxType::Transfer, utc(2026, 3, 15), QStringLiteral("Other"));
        transfer.accountID = walletA;
        transfer.transferAccountID = walletB;
        // At 23:59 on March 31 UTC it still falls before the exclusive April 1 end, so it stays in
        // March. Its subcategory "COFFEE" and tag "Coffee" let a search in any case find it.
        Transaction dining =
            tx(QStringLiteral("Bistro"), 20, TxType::Expense, utc(2026, 3, 31, 23, 59), QStringLiteral("Dining"));
        dining.subcategory = QStringLiteral("COFFEE");
        dining.tags = {QStringLiteral("Coffee")};
        list = {groceries, salary, transfer, dining};
    }

    // Returns the indices of list whose transactions pass f, kept in stored order.
    QList<qsizetype> run(const LedgerFilter& f) const { return ledger::filterIndices(list, f); }
};

} // namespace

TEST(LedgerFilterTest, EachFilterNarrowsAsTheLedgerDescribes)
{
    Fixture fx;
    struct Case
    {
        const char* name;
        std::function<void(LedgerFilter&)> set;
        QList<qsizetype> expected;
    };
    const QList<Case> cases = {
        {"neutral", [](LedgerFilter&) {}, {0, 1, 2, 3}},
        // The transaction's own category counts, never its splits'.
        {"category Groceries", [](LedgerFilter& f) { f.category = QStringLiteral("Groceries"); }, {0}},
        {"category Dining", [](LedgerFilter& f) { f.category = QStringLiteral("Dining"); }, {3}},
        {"category is case-sensitive", [](LedgerFilter& f) { f.category = QStringLiteral("groceries"); }, {}},
        {"type Income", [](LedgerFilter& f) { f.type = QStringLiteral("Income"); }, {1}},
        {"type Transfer", [](LedgerFilter& f) { f.type = QStringLiteral("Transfer"); }, {2}},
        // A transfer is listed under its sending wallet only; no wallet never passes.
        {"wallet A", [&](LedgerFilter& f) { f.account = fx.walletA; }, {0, 2}},
        {"wallet B", [&](LedgerFilter& f) { f.account = fx.walletB; }, {}},
        {"tag exact", [](LedgerFilter& f) { f.tag = QStringLiteral("Coffee"); }, {3}},
        {"tag other case", [](LedgerFilter& f) { f.tag = QStringLiteral("coffee"); }, {}},
        // Start inclusive, end exclusive.
        {"March period",
         [](LedgerFilter& f) {
             f.start = utc(2026, 3, 1, 0, 0);
             f.end = utc(2026, 4, 1, 0, 0);
         },
         {0, 2, 3}},
        {"search in tag, subcategory, any case", [](LedgerFilter& f) { f.search = QStringLiteral("cof"); }, {0, 3}},
        {"search in note", [](LedgerFilter& f) { f.search = QStringLiteral("MARCH"); }, {1}},
        {"search in category", [](LedgerFilter& f) { f.search = QStringLiteral("sala"); }, {1}},
        // Not trimmed: a lone space finds every field with a space in it.
        {"search space", [](LedgerFilter& f) { f.search = QStringLiteral(" "); }, {0, 1}},
        {"combined",
         [](LedgerFilter& f) {
             f.type = QStringLiteral("Expense");
             // "bis" matches only the payee Bistro. Index 0 is also an Expense but fails the
             // search, so both conditions must hold.
             f.search = QStringLiteral("bis");
         },
         {3}},
    };
    // Each case starts from a default LedgerFilter, which the "neutral" case shows lets all four
    // through.
    for (const Case& c : cases) {
        LedgerFilter f;
        c.set(f);
        EXPECT_EQ(fx.run(f), c.expected) << c.name;
    }
}

TEST(LedgerFilterTest, NetCountsSignsAndRatesAndIgnoresTransfers)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("USD");
    data.fxRates.insert(QStringLiteral("EUR"), 1.1);
    // 25 EUR at the stored rate 1.1 gives 27.5, counted positive because it is income. The expense
    // of 10 in base currency gives -10, and a transfer of 99 gives 0.
    Transaction income = tx(QStringLiteral("Client"), 25, TxType::Income);
    income.currency = QStringLiteral("EUR");
    Transaction unknown = tx(QStringLiteral("Shop"), 5);
    unknown.currency = QStringLiteral("XYZ"); // no stored rate: counts at 1
    EXPECT_DOUBLE_EQ(ledger::netValue(data, tx(QStringLiteral("A"), 10)), -10);
    EXPECT_DOUBLE_EQ(ledger::netValue(data, income), 27.5);
    EXPECT_DOUBLE_EQ(ledger::netValue(data, unknown), -5);
    EXPECT_DOUBLE_EQ(ledger::netValue(data, tx(QStringLiteral("T"), 99, TxType::Transfer)), 0);
}

// Two transactions share the tag "work" and use distinct categories, to check deduplication and
// ordering.
TEST(LedgerFilterTest, PickerListsAreDistinctInPlainOrderAfterAll)
{
    AppData data;
    data.transactions = {tx(QStringLiteral("a"), 1, TxType::Expense, utc(2026, 1, 1), QStringLiteral("zebra")),
                         tx(QStringLiteral("b"), 1, TxType::Expense, utc(2026, 1, 1), QStringLiteral("Groceries"))};
    data.transactions[0].tags = {QStringLiteral("work"), QStringLiteral("Trip")};
    data.transactions[1].tags = {QStringLiteral("work"), QStringLiteral("alpha")};

    const QStringList categories = ledger::allCategories(data);
    ASSERT_FALSE(categories.isEmpty());
    EXPECT_EQ(categories.first(), QStringLiteral("All"));
    EXPECT_EQ(categories.count(QStringLiteral("Groceries")), 1);
    // Salary is expected although neither transaction uses it, so the category list draws on more
    // than the transactions.
    EXPECT_TRUE(categories.contains(QStringLiteral("Salary")));
    // Upper-case letters sort before lower-case ones.
    EXPECT_EQ(categories.last(), QStringLiteral("zebra"));

    // "work" occurs on both transactions but is listed once. "Trip" precedes "alpha" because the
    // order is by code point.
    EXPECT_EQ(ledger::allTags(data), (QStringList{QStringLiteral("All"), QStringLiteral("Trip"),
                                                  QStringLiteral("alpha"), QStringLiteral("work")}));
    // With no transactions the tag list is just the "All" entry.
    EXPECT_EQ(ledger::allTags(AppData{}), QStringList{QStringLiteral("All")});
}

TEST(LedgerFilterTest, TagsAreTrimmedAndSpacesBecomeDashes)
{
    // Inner runs are not collapsed: two spaces become two dashes, an inner tab is kept, and a tag
    // of only spaces and tabs becomes a null QString.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("  Work Trip \t"), QStringLiteral("Work-Trip")},
        {QStringLiteral("work  trip"), QStringLiteral("work--trip")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral("\nx\n"), QStringLiteral("\nx\n")}, // only spaces and tabs are trimmed
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(ledger::normaliseTag(typed), stored) << typed.toStdString();
}
