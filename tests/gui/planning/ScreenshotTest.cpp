// Pictures of the four planning pages and their editors at both window sizes for a person to look
// at; runs only when KV_PLANNING_SCREENSHOT_DIR names a folder.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "PlanningTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningPages.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fills the store with budgets, spending, recurring rules, goals and wishes so every planning page
// and editor has cards to picture. The three spends are set against the limits: Groceries 310 of
// 400 stays under, Dining 140 of 120 and Entertainment 80 of 60 go over.
void seed(AppStore& store)
{
    const QDateTime now = test::at(2026, 3, 10);
    // One edit carries all five change flags, so the whole seed lands as a single change naming
    // every part it touches.
    store.edit(DocumentChange::Transactions | DocumentChange::Budgets | DocumentChange::Wishlist |
                   DocumentChange::Recurring | DocumentChange::Goals,
               [&](AppData& d) {
                   Budget food;
                   food.category = "Groceries";
                   food.monthlyLimit = 400;
                   food.note = "Weekly shop";
                   Budget dining;
                   dining.category = "Dining";
                   dining.monthlyLimit = 120;
                   dining.rollover = true;
                   Budget fun;
                   fun.category = "Entertainment";
                   fun.monthlyLimit = 60;
                   d.budgets = {food, dining, fun};
                   d.transactions = {test::spend(310, now, "Groceries"), test::spend(140, now, "Dining"),
                                     test::spend(80, now, "Entertainment")};
                   RecurringRule rent;
                   rent.name = "Rent";
                   rent.amount = 1450;
                   rent.category = "Rent";
                   rent.nextDate = test::at(2026, 4, 1);
                   // A copied rule carries rent's id, so each copy draws a fresh one to keep the
                   // three rules apart.
                   RecurringRule salary = rent;
                   salary.id = QUuid::createUuid();
                   salary.name = "Salary";
                   salary.amount = 4200;
                   salary.type = TxType::Income;
                   salary.category = "Salary";
                   RecurringRule netflix = rent;
                   netflix.id = QUuid::createUuid();
                   netflix.name = "Netflix";
                   netflix.amount = 15.49;
                   netflix.category = "Subscriptions";
                   // A disabled rule keeps one list entry in the off state.
                   netflix.enabled = false;
                   d.recurring = {rent, salary, netflix};
                   SavingsGoal fund;
                   fund.name = "Emergency Fund";
                   fund.target = 10000;
                   fund.saved = 4200;
                   fund.targetDate = test::at(2026, 12, 31);
                   fund.desc = "Six months of expenses, kept in the savings account.";
                   SavingsGoal trip;
                   trip.name = "Japan trip";
                   trip.target = 3000;
                   // Saved above target (3100 of 3000) and a currency other than the others give
                   // the goals page a finished goal in a second currency.
                   trip.saved = 3100;
                   trip.currency = "EUR";
                   trip.targetDate = test::at(2026, 5, 1);
                   trip.recurring = true;
                   d.goals = {fund, trip};
                   WishlistItem laptop;
                   laptop.name = "Laptop";
                   laptop.price = 1299;
                   laptop.saved = 450;
                   laptop.priority = WishPriority::High;
                   laptop.targetDate = test::at(2026, 9, 1);
                   laptop.desc = "A light machine for travel.";
                   WishlistItem bike = laptop;
                   bike.id = QUuid::createUuid();
                   bike.name = "Road bike";
                   bike.price = 2100;
                   bike.saved = 300;
                   bike.priority = WishPriority::Dream;
                   // The copy took the laptop's date; clearing it leaves one wish without a date.
                   bike.targetDate.reset();
                   bike.note = "Check the spring sales";
                   WishlistItem lamp = laptop;
                   lamp.id = QUuid::createUuid();
                   lamp.name = "Desk lamp";
                   lamp.price = 49.9;
                   lamp.saved = 10;
                   lamp.priority = WishPriority::Low;
                   // The lamp drops the description it copied, so one card shows none.
                   lamp.desc.clear();
                   d.wishlist = {laptop, bike, lamp};
               });
}

// Runs the event loop five times rather than once, so that work posted while handling one round
// runs in a later one before a picture is taken.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Writes one picture per page and per editor for each size, named like "budgets-1000x640.png",
// into the folder the variable names.
TEST(PlanningScreenshotTest, PagesAndEditorsAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_PLANNING_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_PLANNING_SCREENSHOT_DIR to write the pictures";
    // The clock is fixed at the seeded date, so the seeded dates keep the same distance from "now"
    // on every run.
    ScopedClock clock(test::at(2026, 3, 10));
    test::TempStore store;
    LedgerFigures figures{*store};
    seed(*store);
    // Clearing first leaves the registry holding only the planning pages; it is cleared again at
    // the end so later tests start from an empty registry.
    PageRegistry::clearForTesting();
    registerPlanningPages();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        // Settles before grabbing so the picture shows the laid-out widget. EXPECT rather than
        // ASSERT lets one failed write be reported while the other pictures are still taken.
        auto save = [&](QWidget* widget, const QString& name) {
            settle();
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        // A fresh window for each size, so nothing opened at the first size carries into the
        // second.
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.resize(size);
        window.show();

        window.select(Section::Budgets);
        save(&window, "budgets");
        auto* budgets = test::currentPage<BudgetsPage>(window);
        // Only this page is asserted; the later pages are used without a null check.
        ASSERT_NE(budgets, nullptr);
        // Opens the editor for a new budget, whereas the other three pages open the first stored
        // item for editing.
        budgets->openNew();
        save(test::shownChild<BudgetEditorSheet>(budgets, "budgetEditor"), "budget-editor");
        // Rejecting closes the editor without writing, so the store stays as seeded for the next
        // page and the next size.
        test::shownChild<BudgetEditorSheet>(budgets, "budgetEditor")->reject();

        window.select(Section::Recurring);
        save(&window, "recurring");
        auto* recurring = test::currentPage<RecurringPage>(window);
        recurring->openEdit(store->data().recurring[0].id);
        save(test::shownChild<RecurringEditorSheet>(recurring, "recurringEditor"), "recurring-editor");
        test::shownChild<RecurringEditorSheet>(recurring, "recurringEditor")->reject();

        window.select(Section::Goals);
        save(&window, "goals");
        auto* goals = test::currentPage<GoalsPage>(window);
        goals->openEdit(store->data().goals[0].id);
        save(test::shownChild<GoalEditorSheet>(goals, "goalEditor"), "goal-editor");
        test::shownChild<GoalEditorSheet>(goals, "goalEditor")->reject();

        window.select(Section::Wishlist);
        save(&window, "wishlist");
        auto* wishlist = test::currentPage<WishlistPage>(window);
        wishlist->openEdit(store->data().wishlist[0].id);
        save(test::shownChild<WishEditorSheet>(wishlist, "wishEditor"), "wish-editor");
        test::shownChild<WishEditorSheet>(wishlist, "wishEditor")->reject();
        // Lets the last editor finish closing before the window is destroyed at the end of the
        // iteration.
        settle();
    }
    PageRegistry::clearForTesting();
}
