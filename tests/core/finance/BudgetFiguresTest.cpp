/*
 * Checks BudgetFigures: each budget's spending this month and the order of budgets, the rollover
 * limit carried from six earlier months, and safe-to-spend, which takes remaining budgets and
 * upcoming bills off liquid money. Tests use the local budget() and bill() helpers and a fixed
 * mid-June now.
 */
#include "FinanceTestUtil.h"

#include "core/finance/BudgetFigures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Without a subcategory, the budget counts its whole category.
Budget budget(const QString& category, double limit, bool rollover = false, const QString& sub = {})
{
    Budget b;
    b.category = category;
    b.monthlyLimit = limit;
    b.rollover = rollover;
    b.subcategory = sub;
    return b;
}

TEST(BudgetStatus, OrderByUsage)
{
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    data.budgets = {budget(QStringLiteral("Rent"), 1000), budget(QStringLiteral("Zero"), 0),
                    budget(QStringLiteral("Idle1"), 0), budget(QStringLiteral("Food"), 100),
                    budget(QStringLiteral("Idle2"), 0)};
    data.transactions = {test::expense(900, now, QStringLiteral("Rent")), test::expense(1, now, QStringLiteral("Zero")),
                         test::expense(50, now, QStringLiteral("Food"))};
    // Zero's 1 spent against no limit sorts first, then Rent at 900/1000 and Food at 50/100. The
    // idle zero-limit budgets come last, in list order.
    const QList<BudgetStatusEntry> s = BudgetFigures::budgetStatus(data, now);
    QStringList order;
    for (const BudgetStatusEntry& e : s)
        order << e.budget.category;
    EXPECT_EQ(order, (QStringList{"Zero", "Rent", "Food", "Idle1", "Idle2"}));
    EXPECT_DOUBLE_EQ(s.at(0).spent, 1);
}

TEST(BudgetStatus, SubcategoryBudgetsCountOnlyTheirSubcategory)
{
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    data.budgets = {budget(QStringLiteral("Dining"), 100, false, QStringLiteral("Coffee")),
                    budget(QStringLiteral("Dining"), 100)};
    Transaction coffee = test::expense(4, now, QStringLiteral("Dining"));
    coffee.subcategory = QStringLiteral("Coffee");
    Transaction s = test::expense(30, now, QStringLiteral("Shopping"));
    s.splits = {Split{QUuid::createUuid(), QStringLiteral("Dining"), QStringLiteral("Coffee"), 6},
                Split{QUuid::createUuid(), QStringLiteral("Dining"), {}, 20}};
    data.transactions = {coffee, s, test::expense(10, now, QStringLiteral("Dining"))};
    // By usage, the whole Dining budget comes first: 4 of coffee, splits of 6 and 20, and 10 make
    // 40, and the split's parent Shopping 30 is not counted. The Coffee budget gets 4 + 6 = 10.
    const QList<BudgetStatusEntry> st = BudgetFigures::budgetStatus(data, now);
    EXPECT_DOUBLE_EQ(st.at(0).spent, 40);
    EXPECT_DOUBLE_EQ(st.at(1).spent, 10);
}

TEST(EffectiveLimit, RolloverTable)
{
    const QDateTime now = test::local(2026, 6, 15);
    // Rollover adds whatever part of December to May's 600 in limits went unspent, never below
    // zero: 100 + 600 − 250 = 450, and 700 spent leaves 100. November and June spending does not
    // count.
    const Budget b = budget(QStringLiteral("Fun"), 100, true);
    const struct
    {
        const char* name;
        QList<Transaction> spending;
        double expected;
    } cases[] = {
        {"nothing spent", {}, 700},
        {"250 in one month", {test::expense(250, test::local(2026, 2, 3), QStringLiteral("Fun"))}, 450},
        {"more than 600 in six months",
         {test::expense(400, test::local(2026, 1, 3), QStringLiteral("Fun")),
          test::expense(300, test::local(2025, 12, 3), QStringLiteral("Fun"))},
         100},
        {"seven months back does not count",
         {test::expense(600, test::local(2025, 11, 30), QStringLiteral("Fun"))},
         700},
        {"this month does not count", {test::expense(600, test::local(2026, 6, 1), QStringLiteral("Fun"))}, 700},
    };
    for (const auto& c : cases) {
        AppData data;
        data.transactions = c.spending;
        EXPECT_DOUBLE_EQ(BudgetFigures::effectiveLimit(data, b, now), c.expected) << c.name;
    }
    AppData data;
    EXPECT_DOUBLE_EQ(BudgetFigures::effectiveLimit(data, budget(QStringLiteral("Fun"), 100), now), 100);
}

RecurringRule bill(double amount, const QDateTime& next, bool enabled = true, TxType type = TxType::Expense)
{
    RecurringRule r;
    r.amount = amount;
    r.nextDate = next;
    r.enabled = enabled;
    r.type = type;
    r.frequency = RecurFrequency::Weekly;
    return r;
}

TEST(SafeToSpend, WorkedExamples)
{
    const QDateTime now = test::local(2026, 6, 15, 12);
    AppData data;
    data.accounts = {test::wallet(QStringLiteral("Checking"), AccountType::Checking, 500),
                     test::wallet(QStringLiteral("Card"), AccountType::CreditCard, 9000),
                     test::wallet(QStringLiteral("Broker"), AccountType::Investment, 9000)};
    data.budgets = {budget(QStringLiteral("Food"), 400)};
    data.recurring = {bill(150, test::local(2026, 6, 16)),        // tomorrow: counts once
                      bill(50, test::local(2026, 6, 30, 23, 59)), // before next month
                      bill(70, test::local(2026, 7, 1, 0)),       // first instant of next month
                      bill(80, test::local(2026, 6, 14)),         // already past
                      bill(90, test::local(2026, 6, 20), false),  // disabled
                      bill(99, test::local(2026, 6, 20), true, TxType::Income)};
    // Only the 500 in checking counts as liquid, not the card or the investment. Subtracting the
    // unspent Food 400 and the bills of 150 and 50 due by month end gives −100, so the figure can
    // go negative.
    EXPECT_DOUBLE_EQ(BudgetFigures::safeToSpend(data, now), 500 - 400 - 200);

    // No liquid money: this month's net, never below 0, is the base.
    data.accounts = {test::wallet(QStringLiteral("Checking"), AccountType::Checking, -10)};
    data.transactions = {test::income(1000, test::local(2026, 6, 2)),
                         test::expense(300, test::local(2026, 6, 3), QStringLiteral("Food"))};
    // June's 1000 income less 300 spent gives 700, and Food has 100 left.
    EXPECT_DOUBLE_EQ(BudgetFigures::safeToSpend(data, now), 700 - 100 - 200);
    data.transactions.append(test::expense(5000, test::local(2026, 6, 4)));
    // The net goes negative and is floored at 0; the 5000 is not Food spending, so Food still has
    // 100 left.
    EXPECT_DOUBLE_EQ(BudgetFigures::safeToSpend(data, now), 0 - 100 - 200);
}

} // namespace
