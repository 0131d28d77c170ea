/*
 * Tests CategoryLogic. The expense and income lists are the defaults with hidden names removed and
 * custom names appended. addSubcategory trims input and refuses blanks and case-insensitive
 * repeats. Rules pick the first enabled rule whose text is found, ignoring case, in the payee, the
 * note or both. Applying rules changes only expenses, sets a rule's subcategory only when the rule
 * has one, and is counted by applyRulesToAll only where a value really changes. The rule() helper
 * builds a CategoryRule, enabled by default.
 */
#include "FinanceTestUtil.h"

#include "core/finance/CategoryLogic.h"
#include "core/model/Catalogues.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

CategoryRule rule(const QString& contains, const QString& field, const QString& category,
                  const QString& subcategory = {}, bool enabled = true)
{
    CategoryRule r;
    r.contains = contains;
    r.field = field;
    r.category = category;
    r.subcategory = subcategory;
    r.enabled = enabled;
    return r;
}

TEST(CategoryLists, DefaultsHiddenAndCustom)
{
    AppData data;
    EXPECT_EQ(CategoryLogic::expenseCategories(data), QStringList(Categories::defaultExpense()));
    EXPECT_EQ(CategoryLogic::incomeCategories(data), QStringList(Categories::defaultIncome()));

    data.settings.hiddenDefaultCategories = {QStringLiteral("Other"), QStringLiteral("Rent")};
    data.settings.customExpenseCategories = {QStringLiteral("Other"), QStringLiteral("Kids")};
    const QStringList expense = CategoryLogic::expenseCategories(data);
    // The hidden default "Other" is gone from the default part, but a custom "Other" still shows
    // at the end.
    EXPECT_FALSE(expense.mid(0, expense.size() - 2).contains(QStringLiteral("Other")));
    EXPECT_FALSE(expense.contains(QStringLiteral("Rent")));
    EXPECT_EQ(expense.mid(expense.size() - 2), (QStringList{QStringLiteral("Other"), QStringLiteral("Kids")}));
    // 15 defaults, minus the two hidden ones, plus the two custom names.
    EXPECT_EQ(expense.size(), 15 - 2 + 2);
    // The hidden set is shared by both lists.
    EXPECT_FALSE(CategoryLogic::incomeCategories(data).contains(QStringLiteral("Other")));
    EXPECT_EQ(CategoryLogic::incomeCategories(data).size(), 5);
}

TEST(CategoryLists, AddSubcategory)
{
    AppData data;
    // Spaces and tabs around the name are trimmed before it is stored.
    EXPECT_TRUE(CategoryLogic::addSubcategory(data, QStringLiteral(" \tCoffee \t"), QStringLiteral("Dining")));
    EXPECT_EQ(data.settings.subcategories.value(QStringLiteral("Dining")), QStringList{QStringLiteral("Coffee")});
    // Repeats are refused whatever their case or surrounding whitespace, and so is a blank name.
    EXPECT_FALSE(CategoryLogic::addSubcategory(data, QStringLiteral("COFFEE"), QStringLiteral("Dining")));
    EXPECT_FALSE(CategoryLogic::addSubcategory(data, QStringLiteral("  coffee "), QStringLiteral("Dining")));
    EXPECT_FALSE(CategoryLogic::addSubcategory(data, QStringLiteral(" \t "), QStringLiteral("Dining")));
    EXPECT_TRUE(CategoryLogic::addSubcategory(data, QStringLiteral("Lunch"), QStringLiteral("Dining")));
    EXPECT_EQ(data.settings.subcategories.value(QStringLiteral("Dining")),
              (QStringList{QStringLiteral("Coffee"), QStringLiteral("Lunch")}));
    // The category key is used as given.
    EXPECT_TRUE(CategoryLogic::addSubcategory(data, QStringLiteral("Coffee"), QStringLiteral(" dining")));
    EXPECT_EQ(data.settings.subcategories.size(), 2);
}

// An empty expected means no rule should match.
struct RuleCase
{
    const char* name;
    QList<CategoryRule> rules;
    QString payee;
    QString note;
    std::optional<RuleMatch> expected;
};

TEST(CategoryRules, FirstMatchTable)
{
    const RuleMatch food{QStringLiteral("Dining"), QStringLiteral("Coffee")};
    const RuleMatch travel{QStringLiteral("Travel"), {}};
    const QList<RuleCase> cases = {
        {"payee rule ignores case", {rule("starbucks", "payee", "Dining", "Coffee")}, "STARBUCKS #12", "", food},
        {"payee rule ignores the note", {rule("starbucks", "payee", "Dining", "Coffee")}, "Cafe", "starbucks", {}},
        {"note rule", {rule("trip", "note", "Travel")}, "Shell", "Road TRIP", travel},
        {"any field spans payee and note", {rule("uber trip", "any", "Travel")}, "Uber", "Trip home", travel},
        {"unknown field acts as any", {rule("home", "whatever", "Travel")}, "Uber", "Trip home", travel},
        {"first matching rule wins",
         {rule("uber", "payee", "Travel"), rule("uber", "payee", "Dining", "Coffee")},
         "Uber Eats",
         "",
         travel},
        {"disabled rule never matches",
         {rule("uber", "payee", "Dining", "Coffee", false), rule("uber", "payee", "Travel")},
         "Uber",
         "",
         travel},
        {"empty text never matches", {rule("", "any", "Dining", "Coffee")}, "Anything", "at all", {}},
        {"spaces are searched as spaces", {rule("  ", "payee", "Travel")}, "A  B", "", travel},
        {"no rules", {}, "Uber", "", {}},
    };
    for (const RuleCase& c : cases) {
        // A fresh AppData for each case, so no rules carry over between cases.
        AppData data;
        data.rules = c.rules;
        EXPECT_EQ(CategoryLogic::applyRules(data, c.payee, c.note), c.expected) << c.name;
    }
}

TEST(CategoryRules, ApplyToTransaction)
{
    AppData data;
    data.rules = {rule("netflix", "payee", "Subscriptions"), rule("gym", "payee", "Health", "Fitness")};
    data.settings.subcategories[QStringLiteral("Health")] = {QStringLiteral("Pharmacy"), QStringLiteral("Fitness")};

    Transaction t = test::expense(10, test::local(2026, 1, 1));
    t.payee = QStringLiteral("Netflix");
    t.subcategory = QStringLiteral("Streaming");
    // The first rule sets the category, and because it has no subcategory the existing "Streaming"
    // stays.
    EXPECT_TRUE(CategoryLogic::applyRulesToTransaction(data, t));
    EXPECT_EQ(t.category, QStringLiteral("Subscriptions"));
    EXPECT_EQ(t.subcategory, QStringLiteral("Streaming")); // an empty rule subcategory keeps it

    t.payee = QStringLiteral("City Gym");
    EXPECT_TRUE(CategoryLogic::applyRulesToTransaction(data, t));
    EXPECT_EQ(t.category, QStringLiteral("Health"));
    EXPECT_EQ(t.subcategory, QStringLiteral("Fitness"));
    EXPECT_TRUE(CategoryLogic::applyRulesToTransaction(data, t)); // true also without a change

    Transaction in = test::income(10, test::local(2026, 1, 1));
    in.payee = QStringLiteral("Netflix");
    const Transaction before = in;
    // Income is never touched by rules: the call returns false and the transaction stays equal to
    // its copy.
    EXPECT_FALSE(CategoryLogic::applyRulesToTransaction(data, in));
    EXPECT_EQ(in, before);
}

// A rule sets its subcategory whenever it has one, whether or not its category lists it, on one
// transaction and on all stored ones; a rule without one keeps the transaction's. The transaction
// editor's chain alone, where a category change clears a subcategory the new category does not
// list, keeps the rule's only where the rule's category lists it.
TEST(CategoryRules, ARuleSetsItsSubcategoryWhetherOrNotItsCategoryListsItExceptInTheEditor)
{
    // Per case: the rule's subcategory, the transaction's subcategory before, the result of
    // applying the rule directly and to all stored transactions, and what subcategoryAfter gives
    // in the editor.
    struct Case
    {
        const char* ruleSubcategory;
        const char* had;
        const char* expected;
        const char* inEditor;
    };
    // Transport lists only "Fuel" and "Parking". So "Taxi" and a lowercase "parking" are kept when
    // a rule is applied, but become empty through the editor's chain.
    const Case cases[] = {
        {"Parking", "", "Parking", "Parking"},
        {"Parking", "Fuel", "Parking", "Parking"},
        {"Taxi", "", "Taxi", ""},
        {"Taxi", "Fuel", "Taxi", ""},
        {"", "Fuel", "Fuel", "Fuel"},
        {"parking", "", "parking", ""}, // listed names match exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ruleSubcategory) + " over " + c.had);
        AppData data;
        data.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Fuel"), QStringLiteral("Parking")};
        data.rules = {rule("uber", "payee", "Transport", QString::fromLatin1(c.ruleSubcategory))};
        Transaction t = test::expense(18, test::local(2026, 1, 1));
        t.payee = QStringLiteral("Uber");
        t.category = QStringLiteral("Transport");
        t.subcategory = QString::fromLatin1(c.had);
        data.transactions = {t};

        Transaction one = t;
        EXPECT_TRUE(CategoryLogic::applyRulesToTransaction(data, one));
        EXPECT_EQ(one.category, QStringLiteral("Transport"));
        EXPECT_EQ(one.subcategory, QString::fromLatin1(c.expected));

        // applyRulesToAll counts a transaction only when its subcategory actually changes. Here
        // the category is already Transport.
        const bool changes = one.subcategory != t.subcategory;
        EXPECT_EQ(CategoryLogic::applyRulesToAll(data), changes ? 1 : 0);
        EXPECT_EQ(data.transactions.at(0).subcategory, QString::fromLatin1(c.expected));
        EXPECT_EQ(CategoryLogic::applyRulesToAll(data), 0); // the rule's outcome is stable

        // The editor is given the match as the rule would produce it, together with the
        // subcategory it had.
        const RuleMatch match{QStringLiteral("Transport"), QString::fromLatin1(c.ruleSubcategory)};
        EXPECT_EQ(CategoryLogic::subcategoryAfter(data, match, QString::fromLatin1(c.had)),
                  QString::fromLatin1(c.inEditor));
    }
}

TEST(CategoryRules, ApplyToAllCountsOnlyRealChanges)
{
    AppData data;
    data.rules = {rule("netflix", "payee", "Subscriptions")};
    Transaction a = test::expense(10, test::local(2026, 1, 2));
    a.payee = QStringLiteral("Netflix");
    Transaction b = a;
    b.id = QUuid::createUuid();
    b.category = QStringLiteral("Subscriptions"); // already right
    Transaction c = test::income(5, test::local(2026, 1, 3));
    c.payee = QStringLiteral("Netflix refund");
    Transaction d = a;
    d.id = QUuid::createUuid();
    // A transaction with splits still has its own category changed, but each split keeps its own
    // category.
    d.splits = {Split{QUuid::createUuid(), QStringLiteral("Dining"), {}, 10}};
    data.transactions = {a, b, c, d};

    // The count is 2 (a and d): b already has the category and c is income.
    EXPECT_EQ(CategoryLogic::applyRulesToAll(data), 2);
    EXPECT_EQ(data.transactions.at(0).category, QStringLiteral("Subscriptions"));
    EXPECT_EQ(data.transactions.at(2).category, QStringLiteral("Salary"));              // income untouched
    EXPECT_EQ(data.transactions.at(3).splits.at(0).category, QStringLiteral("Dining")); // splits keep theirs

    const AppData after = data;
    // A second run changes nothing and leaves the whole document equal to before.
    EXPECT_EQ(CategoryLogic::applyRulesToAll(data), 0);
    EXPECT_EQ(data, after);
}

} // namespace
