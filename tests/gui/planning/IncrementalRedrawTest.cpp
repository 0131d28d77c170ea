// The planning pages follow the store's change sets: figures read from the ledger's stretch of the
// months they need equal the pure functions' over the whole document, and a change leaves what it
// does not touch as it is.
#include "ChildByName.h"
#include "PlanningTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "core/store/AppStore.h"
#include "core/store/LedgerNotices.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringSummaryCard.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

Budget budget(const QString& category, const QString& subcategory, double limit, bool rollover)
{
    Budget b;
    b.category = category;
    b.subcategory = subcategory;
    b.monthlyLimit = limit;
    b.rollover = rollover;
    return b;
}

Transaction expense(double amount, const QDateTime& date, const QString& category, const QString& subcategory = {})
{
    Transaction t = test::spend(amount, date, category);
    t.subcategory = subcategory;
    return t;
}

class IncrementalRedrawTest : public ::testing::Test
{
protected:
    test::TempStore store;
    LedgerFigures figures{*store};
    ScopedClock clock{test::at(2026, 6, 15)};

    // Spending in the month shown, the six before it (rollover) and older months, in two currencies.
    AppData ledger()
    {
        AppData d;
        d.settings.baseCurrency = QStringLiteral("USD");
        d.fxRates = {{QStringLiteral("USD"), 1.0}, {QStringLiteral("EUR"), 0.8}};
        d.budgets = {budget("Food", {}, 300, true), budget("Food", "Lunch", 80, false),
                     budget("Transport", {}, 120, true), budget("Fun", {}, 50, false)};
        const QStringList categories = {"Food", "Transport", "Fun", "Rent"};
        for (int i = 0; i < 120; ++i) {
            Transaction t = expense(5 + (i * 37) % 90 + 0.25 * (i % 4), test::at(2026, 6, 14).addDays(-3LL * i),
                                    categories.at(i % categories.size()), i % 3 == 0 ? QStringLiteral("Lunch") : "");
            if (i % 5 == 0)
                t.currency = QStringLiteral("EUR");
            if (i % 11 == 0)
                t.type = TxType::Income;
            d.transactions.append(t);
        }
        return d;
    }

    const Transaction& nth(int i) { return store->data().transactions.at(i); }

    // Every row's name and caption, against the pure budget lines over the whole document.
    void expectPureLines(BudgetsPage& page, const char* step)
    {
        SCOPED_TRACE(step);
        const QList<planning::BudgetLine> pure = planning::budgetLines(store->data());
        const QString symbol = money::baseSymbol(store->data());
        ASSERT_EQ(page.rows()->count(), pure.size());
        for (int i = 0; i < int(pure.size()); ++i) {
            const planning::BudgetLine& line = pure.at(i);
            EXPECT_EQ(test::child<QLabel>(page.row(i), "budgetCaption")->text(),
                      planning::budgetCaption(line.spent, line.limit, symbol).text)
                << line.budget.category.toStdString() << " " << line.budget.subcategory.toStdString();
        }
    }
};

// After each edit of the ledger (add, delete, amount, date, currency, type, wallet, an undone
// deletion, a document read afresh) every budget shows this month's spending and its effective
// limit to the cent, as the pure figures give them.
TEST_F(IncrementalRedrawTest, BudgetsFollowEveryKindOfLedgerEdit)
{
    store->setData(ledger());
    ASSERT_TRUE(store->transactionsInOrder()); // the months' stretches of the list are what is read
    BudgetsPage page(store.store(), figures);
    page.resize(900, 700);
    page.show();
    page.rows()->rowAt(page.rows()->count() - 1);
    expectPureLines(page, "opened");

    const struct
    {
        const char* name;
        std::function<void()> edit;
    } steps[] = {
        {"add", [&] { store->add(expense(42.5, test::at(2026, 6, 10), "Food", "Lunch")); }},
        {"delete", [&] { store->deleteTransactions({nth(3).id}); }},
        {"amount",
         [&] {
             Transaction t = nth(1);
             t.amount += 17.35;
             store->update(t);
         }},
        {"date into an earlier month",
         [&] {
             Transaction t = nth(0);
             t.date = test::at(2026, 2, 3);
             store->update(t);
         }},
        {"date out of the window",
         [&] {
             Transaction t = nth(2);
             t.date = test::at(2024, 1, 3);
             store->update(t);
         }},
        {"currency",
         [&] {
             Transaction t = nth(4);
             t.currency = t.currency == "EUR" ? QStringLiteral("USD") : QStringLiteral("EUR");
             store->update(t);
         }},
        {"type",
         [&] {
             Transaction t = nth(5);
             t.type = t.type == TxType::Expense ? TxType::Income : TxType::Expense;
             store->update(t);
         }},
        {"wallet",
         [&] {
             Transaction t = nth(6);
             t.accountID = QUuid::createUuid();
             store->update(t);
         }},
        {"deleted with undo",
         [&] {
             store->notices().deleteWithUndo({nth(7).id, nth(8).id});
         }},
        {"undone", [&] { store->notices().undoDelete(); }},
        {"rates", [&] { store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates["EUR"] = 0.5; }); }},
        {"read afresh", [&] { store->setData(ledger()); }},
    };
    for (const auto& step : steps) {
        step.edit();
        expectPureLines(page, step.name);
    }
}

// A change of one goal leaves every other row as it is: its texts are not written again.
TEST_F(IncrementalRedrawTest, AChangedGoalRedrawsOnlyItsRow)
{
    store->edit(DocumentChange::Goals, [](AppData& d) {
        for (int i = 0; i < 3; ++i) {
            SavingsGoal g;
            g.name = QStringLiteral("Goal %1").arg(i);
            g.target = 100;
            g.saved = 10;
            g.targetDate = test::at(2026, 12, 1);
            g.currency = QStringLiteral("USD");
            d.goals.append(g);
        }
    });
    GoalsPage page(store.store());
    page.resize(900, 700);
    page.show();
    test::child<QLabel>(page.row(0), "goalName")->setText(QStringLiteral("untouched"));
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals[1].saved = 60; });
    EXPECT_EQ(test::child<QLabel>(page.row(0), "goalName")->text(), "untouched");
    EXPECT_EQ(test::child<QLabel>(page.row(1), "goalAmounts")->text(), "$60.00 / $100.00");
}

// While an item brings income the ledger does not reach the Recurring page: a transaction added
// leaves it as it is. Without income its insight reads the ledger's average income and follows it.
TEST_F(IncrementalRedrawTest, RecurringReadsTheLedgerOnlyForItsInsight)
{
    const auto rule = [](const QString& name, TxType type, double amount) {
        RecurringRule r;
        r.name = name;
        r.type = type;
        r.amount = amount;
        r.frequency = RecurFrequency::Monthly;
        r.nextDate = test::at(2026, 7, 1);
        return r;
    };
    store->edit(DocumentChange::Recurring, [&](AppData& d) {
        d.recurring = {rule("Rent", TxType::Expense, 500), rule("Salary", TxType::Income, 2000)};
    });
    RecurringPage page(store.store(), figures);
    page.resize(900, 700);
    page.show();
    QLabel* insight = test::child<QLabel>(page, "insight");
    insight->setText(QStringLiteral("untouched"));
    Transaction pay = test::spend(3000, test::at(2026, 6, 1), "Salary");
    pay.type = TxType::Income;
    store->add(pay);
    EXPECT_EQ(insight->text(), "untouched");

    store->edit(DocumentChange::Recurring, [](AppData& d) { d.recurring.removeLast(); });
    const QString before = insight->text();
    EXPECT_TRUE(before.startsWith("Recurring bills are 16% of your monthly income.")) << before.toStdString();
    pay.id = QUuid::createUuid();
    store->add(pay);
    EXPECT_TRUE(insight->text().startsWith("Recurring bills are 8% of your monthly income."))
        << insight->text().toStdString();
}

} // namespace
