// The planning editors' working copies and their rules, over a document alone (no store, no
// widget): what each edit does to the copy, whether it may be saved, what the form says beside it,
// and what Save would write. The pages' suites drive the same rules through the editors' controls.
#include "PlanningTestUtil.h"

#include "core/model/AppData.h"
#include "core/model/Clock.h"
#include "gui/planning/budgets/BudgetDraft.h"
#include "gui/planning/goals/GoalDraft.h"
#include "gui/planning/recurring/RecurringDraft.h"
#include "gui/planning/wishlist/WishDraft.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kv;

namespace {

// The largest sum with nine integer digits and cents, used by the nine-digit case of every draft.
constexpr double kDraftNineDigits = 999'999'999.99;
// The fixture's clock is pinned here. The offered date is six months later and the stored date ten
// months later, which gives the month counts in the goal suggestions.
const QDateTime kDraftNow = test::at(2026, 3, 10, 9);
const QDateTime kDraftOffered = test::at(2026, 9, 10);
const QDateTime kDraftStored = test::at(2027, 1, 10);

// A target of 1200 with 200 saved leaves 1000. Over the ten months to kDraftStored that is 1000 /
// 10 = 100, the $100.00 a month that most goal cases expect.
SavingsGoal storedGoal()
{
    SavingsGoal g;
    g.name = QStringLiteral("Car");
    g.target = 1200;
    g.saved = 200;
    g.currency = QStringLiteral("USD");
    g.targetDate = kDraftStored;
    g.recurring = true;
    return g;
}

// With EUR at 140 in planningDocument, the stored price of 100 EUR gives 100 × 140 = 14,000, the
// KSh14,000.00 caption that most wish cases expect.
WishlistItem storedWish()
{
    WishlistItem w;
    w.name = QStringLiteral("Camera");
    w.price = 100;
    w.currency = QStringLiteral("EUR");
    w.targetDate = kDraftStored;
    return w;
}

// A user in Nairobi who keeps euros and dollars too; coffee is listed under dining and groceries.
AppData planningDocument()
{
    AppData d;
    d.settings.baseCurrency = QStringLiteral("KES");
    d.fxRates.insert(QStringLiteral("EUR"), 140);
    d.fxRates.insert(QStringLiteral("USD"), 130);
    // Coffee sits under both Dining and Groceries, and Lunch only under Dining. The budget cases
    // use this to decide whether a subcategory survives a change of category.
    d.settings.subcategories.insert(QStringLiteral("Dining"), {QStringLiteral("Coffee"), QStringLiteral("Lunch")});
    d.settings.subcategories.insert(QStringLiteral("Groceries"), {QStringLiteral("Coffee")});
    return d;
}

class PlanningDrafts : public ::testing::Test
{
protected:
    // With a fixed now, the month counts and the past-date case give the same result on every run.
    // Each test also gets a fresh copy of the document.
    ScopedClock clock{kDraftNow};
    AppData data = planningDocument();
};

} // namespace

// One row per road through the goal editor's controls.
TEST_F(PlanningDrafts, TheGoalDraftKeepsItsFormsRules)
{
    // Each case gives one edit and what the draft must then report: whether it may save, its
    // suggestion line, and the target date and recurring flag that Save would write.
    const struct
    {
        const char* name;
        std::function<void(GoalDraft&)> edit;
        bool canSave;
        std::optional<QDateTime> savedDate;
        bool savedRecurring;
        std::optional<QString> suggestion;
    } cases[] = {
        {"unchanged", [](GoalDraft&) {}, true, kDraftStored, true,
         QStringLiteral("Save $100.00/mo for 10 months to hit this.")},
        {"no name", [](GoalDraft& d) { d.setName(QString()); }, false, kDraftStored, true,
         QStringLiteral("Save $100.00/mo for 10 months to hit this.")},
        {"no target", [](GoalDraft& d) { d.setTarget(0); }, false, kDraftStored, true,
         QStringLiteral("Save $0.00/mo for 10 months to hit this.")},
        {"nine-digit target", [](GoalDraft& d) { d.setTarget(kDraftNineDigits); }, true, kDraftStored, true,
         QStringLiteral("Save $99,999,980.00/mo for 10 months to hit this.")},
        {"date switched off: no date and nothing to restart after", [](GoalDraft& d) { d.setHasTargetDate(false); },
         true, std::nullopt, false, std::nullopt},
        {"switched off and on again: the date comes back",
         [](GoalDraft& d) {
             // Turning the switch off and on again brings back the stored date, not the offered
             // one.
             d.setHasTargetDate(false);
             d.setHasTargetDate(true);
         },
         true, kDraftStored, true, QStringLiteral("Save $100.00/mo for 10 months to hit this.")},
        {"date moved while off, then on",
         [](GoalDraft& d) {
             // A date set while the switch is off is kept, and it is saved once the switch is back
             // on. The remaining 1000 over six months gives 166.666…, shown as $166.67.
             d.setHasTargetDate(false);
             d.setTargetDate(kDraftOffered);
             d.setHasTargetDate(true);
         },
         true, kDraftOffered, true, QStringLiteral("Save $166.67/mo for 6 months to hit this.")},
        {"a date already past", [](GoalDraft& d) { d.setTargetDate(test::at(2026, 1, 1)); }, true, test::at(2026, 1, 1),
         true, std::nullopt},
        {"in euros", [](GoalDraft& d) { d.setCurrency(QStringLiteral("EUR")); }, true, kDraftStored, true,
         QStringLiteral("Save €100.00/mo for 10 months to hit this.")},
    };
    // A target of 0 leaves 0 − 200 below zero, and the suggestion shows $0.00 rather than a
    // negative sum. A nine-digit target gives (999,999,999.99 − 200) / 10 = 99,999,979.999, which
    // rounds to $99,999,980.00. A date already past gives no suggestion at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh draft, so no edit leaks into the next case. The third
        // argument is the date the switch brings in when the goal has no date of its own.
        GoalDraft draft(storedGoal(), data.settings.baseCurrency, kDraftOffered);
        c.edit(draft);
        EXPECT_EQ(draft.canSave(), c.canSave);
        EXPECT_EQ(draft.suggestion(), c.suggestion);
        const SavingsGoal saved = draft.toSave();
        EXPECT_EQ(saved.targetDate, c.savedDate);
        // Turning the date off also saves recurring as false, although the stored goal has it
        // true.
        EXPECT_EQ(saved.recurring, c.savedRecurring);
    }
}

// A goal stored without a currency or a date: the base currency, and the switch off offering the
// editor's date.
TEST_F(PlanningDrafts, AGoalWithoutCurrencyOrDateTakesTheBaseCurrencyAndTheOfferedDate)
{
    SavingsGoal bare = storedGoal();
    bare.currency.clear();
    bare.targetDate.reset();
    GoalDraft draft(bare, data.settings.baseCurrency, kDraftOffered);
    EXPECT_EQ(draft.goal().currency, "KES");
    EXPECT_FALSE(draft.targetDate().isOn());
    EXPECT_EQ(draft.targetDate().date(), kDraftOffered);
    // A goal without a date saves recurring as false even though storedGoal sets it true.
    EXPECT_FALSE(draft.toSave().recurring);
    draft.setHasTargetDate(true);
    EXPECT_EQ(draft.toSave().targetDate, kDraftOffered);
}

// One row per road through the wish editor's controls.
TEST_F(PlanningDrafts, TheWishDraftKeepsItsFormsRules)
{
    const struct
    {
        const char* name;
        std::function<void(WishDraft&)> edit;
        bool canSave;
        std::optional<QDateTime> savedDate;
        std::optional<QString> caption;
    } cases[] = {
        {"unchanged", [](WishDraft&) {}, true, kDraftStored, QStringLiteral("\u2248 KSh14,000.00 in KES")},
        {"no name", [](WishDraft& d) { d.setName(QString()); }, false, kDraftStored,
         QStringLiteral("\u2248 KSh14,000.00 in KES")},
        {"no price", [](WishDraft& d) { d.setPrice(0); }, false, kDraftStored, QStringLiteral("\u2248 KSh0.00 in KES")},
        {"nine-digit price", [](WishDraft& d) { d.setPrice(kDraftNineDigits); }, true, kDraftStored,
         QStringLiteral("\u2248 KSh139,999,999,998.60 in KES")},
        {"in the base currency", [](WishDraft& d) { d.setCurrency(QStringLiteral("KES")); }, true, kDraftStored,
         std::nullopt},
        {"date switched off", [](WishDraft& d) { d.setHasTargetDate(false); }, true, std::nullopt,
         QStringLiteral("\u2248 KSh14,000.00 in KES")},
        {"date moved while off, then on",
         [](WishDraft& d) {
             d.setHasTargetDate(false);
             d.setTargetDate(kDraftOffered);
             d.setHasTargetDate(true);
         },
         true, kDraftOffered, QStringLiteral("\u2248 KSh14,000.00 in KES")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wish draft reads the whole document, because its caption needs the base currency and
        // the rates.
        WishDraft draft(data, storedWish(), kDraftOffered);
        c.edit(draft);
        EXPECT_EQ(draft.canSave(), c.canSave);
        // A nine-digit price gives 999,999,999.99 × 140 = 139,999,999,998.60. A price already in
        // KES, the base currency, gets no caption.
        EXPECT_EQ(draft.conversionCaption(), c.caption);
        EXPECT_EQ(draft.toSave().targetDate, c.savedDate);
    }
    WishlistItem bare = storedWish();
    bare.currency.clear();
    bare.targetDate.reset();
    // An empty currency takes KES, the base currency, so there is nothing to convert and no
    // caption. With no stored date the switch stays off, and nothing is saved as the date.
    WishDraft draft(data, bare, kDraftOffered);
    EXPECT_EQ(draft.item().currency, "KES");
    EXPECT_EQ(draft.conversionCaption(), std::nullopt);
    EXPECT_EQ(draft.toSave().targetDate, std::nullopt);
}

// A category change keeps the subcategory only where the new category lists one of that name.
TEST_F(PlanningDrafts, TheBudgetDraftKeepsASubcategoryOnlyWhereTheCategoryListsIt)
{
    Budget coffee;
    coffee.category = QStringLiteral("Dining");
    coffee.subcategory = QStringLiteral("Coffee");
    coffee.monthlyLimit = 50;
    // Each case gives the category, the subcategory and the list of subcategories that the draft
    // holds after the edit, and whether it may save.
    const struct
    {
        const char* name;
        std::function<void(BudgetDraft&)> edit;
        QString category;
        QString subcategory;
        QStringList subcategories;
        bool canSave;
    } cases[] = {
        {"unchanged", [](BudgetDraft&) {}, "Dining", "Coffee", {"Coffee", "Lunch"}, true},
        {"to a category listing it too",
         [](BudgetDraft& d) { d.setCategory(QStringLiteral("Groceries")); },
         "Groceries",
         "Coffee",
         {"Coffee"},
         true},
        {"to a category listing none",
         [](BudgetDraft& d) { d.setCategory(QStringLiteral("Rent")); },
         "Rent",
         "",
         {},
         true},
        {"lunch, then groceries",
         [](BudgetDraft& d) {
             // Lunch is listed only under Dining, so the move to Groceries clears it, while Coffee
             // survives the same move.
             d.setSubcategory(QStringLiteral("Lunch"));
             d.setCategory(QStringLiteral("Groceries"));
         },
         "Groceries",
         "",
         {"Coffee"},
         true},
        {"no limit", [](BudgetDraft& d) { d.setMonthlyLimit(0); }, "Dining", "Coffee", {"Coffee", "Lunch"}, false},
        {"nine-digit limit",
         [](BudgetDraft& d) { d.setMonthlyLimit(kDraftNineDigits); },
         "Dining",
         "Coffee",
         {"Coffee", "Lunch"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is false here, marking a stored budget, so the draft keeps the
        // category it is given.
        BudgetDraft draft(data, coffee, false);
        c.edit(draft);
        EXPECT_EQ(draft.budget().category, c.category);
        EXPECT_EQ(draft.budget().subcategory, c.subcategory);
        EXPECT_EQ(draft.subcategories(), c.subcategories);
        EXPECT_EQ(draft.canSave(), c.canSave);
    }
    // A new budget without a category takes the first one offered; a stored one keeps its own.
    Budget none;
    none.category.clear();
    // Only a new budget, with the third argument true, has its empty category filled in. A stored
    // one stays empty.
    EXPECT_EQ(BudgetDraft(data, none, true).budget().category, "Groceries");
    EXPECT_EQ(BudgetDraft(data, none, false).budget().category, "");
}

// The category follows the type: kept where the new type's list holds it, else that list's first.
TEST_F(PlanningDrafts, TheRecurringDraftsCategoryFollowsItsType)
{
    RecurringRule bills;
    bills.name = QStringLiteral("Power");
    bills.amount = 40;
    bills.type = TxType::Expense;
    bills.category = QStringLiteral("Bills");
    const struct
    {
        const char* name;
        // The edit returns setType's result, whether the type changed. The cases that never call
        // setType return false themselves, so the check still holds for them.
        std::function<bool(RecurringDraft&)> edit;
        bool changed;
        TxType type;
        QString category;
        bool canSave;
    } cases[] = {
        {"the same type", [](RecurringDraft& d) { return d.setType(TxType::Expense); }, false, TxType::Expense, "Bills",
         true},
        {"an income", [](RecurringDraft& d) { return d.setType(TxType::Income); }, true, TxType::Income, "Salary",
         true},
        {"a gift both lists hold, then an income",
         [](RecurringDraft& d) {
             // Gifts is held by both the expense and the income lists, so it survives the change
             // of type, whereas Bills gives way to Salary.
             d.setCategory(QStringLiteral("Gifts"));
             return d.setType(TxType::Income);
         },
         true, TxType::Income, "Gifts", true},
        {"a transfer", [](RecurringDraft& d) { return d.setType(TxType::Transfer); }, true, TxType::Transfer, "Salary",
         true},
        {"no name",
         [](RecurringDraft& d) {
             d.setName(QString());
             return false;
         },
         false, TxType::Expense, "Bills", false},
        {"no amount",
         [](RecurringDraft& d) {
             d.setAmount(0);
             return false;
         },
         false, TxType::Expense, "Bills", false},
    };
    // A transfer also takes Salary, as an income does. Each case starts from a fresh draft of the
    // Power bill.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecurringDraft draft(data, bills);
        EXPECT_EQ(c.edit(draft), c.changed);
        EXPECT_EQ(draft.rule().type, c.type);
        EXPECT_EQ(draft.rule().category, c.category);
        // Whatever the edit, the category that remains is one the draft offers for its type.
        EXPECT_EQ(draft.categories().contains(c.category), true);
        EXPECT_EQ(draft.canSave(), c.canSave);
    }
}
