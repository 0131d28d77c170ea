/*
 * Checks the planning and wishlist figures: budget lines, captions and tones, goal status,
 * progress and suggestions, the share and text of recurring rules, category choice by transaction
 * type, storing and removing records, and the wish list's order, percentages, amount parsing,
 * number text and advisor prompt. Small builders set only the fields a test reads. Most tests run
 * a table of cases through one function, naming the inputs when a case fails. Goal status and
 * suggestion take no current time, so those tests pin the clock with ScopedClock.
 */
#include "FinanceTestUtil.h"

#include "core/finance/BudgetFigures.h"
#include "core/finance/PlanningFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/RecordLists.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

using namespace kv;

namespace {

// Sets only category, limit and rollover. The storeRecord test relies on two budgets built here
// having different ids.
Budget planBudget(const QString& category, double limit, bool rollover = false)
{
    Budget b;
    b.category = category;
    b.monthlyLimit = limit;
    b.rollover = rollover;
    return b;
}

// Keeps line order, so one list comparison checks the whole ordering.
QStringList categories(const QList<planning::BudgetLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.budget.category;
    return out;
}

TEST(PlanningBudgets, LinesFollowTheStatusOrderAndCarryEffectiveLimits)
{
    // Mid-June: the June expenses are this month's, the May one feeds Food's rollover.
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    data.budgets = {planBudget("Rent", 1000), planBudget("Idle", 0), planBudget("Food", 100, true),
                    planBudget("Fun", 200), planBudget("Idle2", 0)};
    data.transactions = {test::expense(900, now, "Rent"), test::expense(95, now, "Food"),
                         test::expense(190, now, "Fun"), test::expense(40, test::local(2026, 5, 3), "Food")};
    // By spent over monthly limit, Rent is 900/1000 = 0.9, below Food's and Fun's 0.95, so it
    // comes after them even though Food's effective limit is far larger.
    const auto lines = planning::budgetLines(data, now);
    // Fun 0.95 ties Food 0.95: stored order; zero-limit budgets without spending at the end, in order.
    EXPECT_EQ(categories(lines), (QStringList{"Food", "Fun", "Rent", "Idle", "Idle2"}));

    // Identical to the store's figures, budget for budget.
    const auto status = BudgetFigures::budgetStatus(data, now);
    // effectiveLimits is indexed by stored position, not by line position.
    const auto limits = BudgetFigures::effectiveLimits(data, now);
    ASSERT_EQ(lines.size(), status.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].budget, status[i].budget);
        EXPECT_DOUBLE_EQ(lines[i].spent, status[i].spent);
        // Maps each line back to its stored budget, because the lines are reordered and the limits
        // are not.
        const auto stored = data.budgets.indexOf(lines[i].budget);
        EXPECT_DOUBLE_EQ(lines[i].limit, limits[stored]);
    }
    // Food rolls over five untouched months (500) and May's 60.
    EXPECT_DOUBLE_EQ(lines[0].limit, 100 + 560);
}

TEST(PlanningBudgets, CaptionsAgainstTheEffectiveLimit)
{
    struct Case
    {
        double spent;
        double limit;
        QString text;
        bool over;
    };
    // Spending equal to the limit is still "left" with zero. Only spending above the limit, even
    // 0.01 over a zero limit, counts as over.
    const Case cases[] = {
        {100, 100, "$0.00 left this month", false}, {120, 100, "$20.00 over budget", true},
        {0, 0, "$0.00 left this month", false},     {30.5, 1000, "$969.50 left this month", false},
        {0.01, 0, "$0.01 over budget", true},
    };
    for (const Case& c : cases) {
        const auto caption = planning::budgetCaption(c.spent, c.limit, "$");
        EXPECT_EQ(caption.text, c.text) << c.spent << " of " << c.limit;
        EXPECT_EQ(caption.over, c.over) << c.spent << " of " << c.limit;
    }
}

TEST(PlanningBudgets, RolloverTurnsOverBudgetIntoLeft)
{
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    // Both budgets share a category, so each one counts the same 150 of June spending.
    data.budgets = {planBudget("Food", 100, true), planBudget("Food", 100, false)};
    data.transactions = {test::expense(150, now, "Food")};
    const auto lines = planning::budgetLines(data, now);
    ASSERT_EQ(lines.size(), 2);
    // The rollover budget's limit comes out at 700: 700 − 150 = 550 left. The plain one has 100 −
    // 150, which is 50 over.
    EXPECT_EQ(planning::budgetCaption(lines[0].spent, lines[0].limit, "$").text, "$550.00 left this month");
    EXPECT_EQ(planning::budgetCaption(lines[1].spent, lines[1].limit, "$").text, "$50.00 over budget");
}

TEST(PlanningBudgets, TonesAtTheThresholds)
{
    using T = planning::BudgetTone;
    // The boundaries are half-open: below 0.75 is Positive, 0.75 up to but not including 1 is
    // Warm, and 1 and above is Negative.
    const std::pair<double, T> cases[] = {{0, T::Positive}, {0.7499, T::Positive}, {0.75, T::Warm},
                                          {0.999, T::Warm}, {1.0, T::Negative},    {1.5, T::Negative}};
    for (const auto& [ratio, tone] : cases)
        EXPECT_EQ(planning::budgetTone(ratio), tone) << ratio;
    // A zero limit gives ratio 0 rather than a division by zero. 700/800 = 0.875.
    EXPECT_EQ(planning::budgetRatio(50, 0), 0);
    EXPECT_EQ(planning::budgetRatio(700, 800), 0.875);
}

SavingsGoal goal(double target, double saved, std::optional<QDateTime> date, const QString& currency = "USD")
{
    SavingsGoal g;
    g.target = target;
    g.saved = saved;
    g.targetDate = std::move(date);
    g.currency = currency;
    return g;
}

TEST(PlanningGoals, StatusPills)
{
    // Now is 09:00, so a target date earlier on the same day is already past.
    const QDateTime now = test::local(2026, 3, 10, 9);
    ScopedClock clock(now);
    using K = planning::GoalStatus::Kind;
    struct Case
    {
        SavingsGoal goal;
        std::optional<planning::GoalStatus> status;
    };
    const Case cases[] = {
        {goal(1000, 1500, test::local(2025, 1, 1)), planning::GoalStatus{K::Reached, "Reached"}},
        {goal(1000, 1500, std::nullopt), planning::GoalStatus{K::Reached, "Reached"}},
        {goal(1000, 100, test::local(2026, 3, 1)), planning::GoalStatus{K::Overdue, "Overdue"}},
        {goal(1000, 100, test::local(2026, 3, 10, 0)), planning::GoalStatus{K::Overdue, "Overdue"}},
        {goal(1000, 100, test::local(2026, 3, 10, 18)), planning::GoalStatus{K::PerMonth, "$900.00/mo"}},
        {goal(1200, 300, test::local(2026, 6, 20)), planning::GoalStatus{K::PerMonth, "$225.00/mo"}},
        {goal(0, 0, test::local(2026, 8, 1)), planning::GoalStatus{K::PerMonth, "$0.00/mo"}},
        {goal(1200, 300, test::local(2026, 6, 20), "EUR"), planning::GoalStatus{K::PerMonth, "€225.00/mo"}},
        {goal(1000, 100, std::nullopt), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planning::goalStatus(c.goal), c.status) << c.goal.target << " " << c.goal.saved;
}

TEST(PlanningGoals, ProgressIsCappedButNotFloored)
{
    // Progress is saved over target, capped at 1. A zero target gives 0, and negative savings go
    // below 0.
    EXPECT_EQ(planning::goalProgress(goal(1000, 1500, {})), 1.0);
    EXPECT_EQ(planning::goalProgress(goal(0, 50, {})), 0.0);
    EXPECT_EQ(planning::goalProgress(goal(100, -10, {})), -0.1);
    EXPECT_EQ(planning::goalProgress(goal(200, 50, {})), 0.25);
}

TEST(PlanningGoals, Suggestion)
{
    const QDateTime now = test::local(2026, 3, 10, 9);
    ScopedClock clock(now);
    struct Case
    {
        double target, saved;
        QDateTime by;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {1200, 200, test::local(2027, 1, 10, 0), "Save $100.00/mo for 10 months to hit this."},
        {1200, 200, test::local(2027, 1, 15, 0), "Save $90.91/mo for 11 months to hit this."},
        {500, 0, test::local(2026, 4, 10, 0), "Save $500.00/mo for 1 month to hit this."},
        {500, 0, test::local(2026, 3, 10, 20), "Save $500.00/mo for 1 month to hit this."},
        {500, 900, test::local(2026, 9, 1), "Save $0.00/mo for 6 months to hit this."},
        {500, 0, test::local(2026, 3, 10, 0), std::nullopt},
        {500, 0, test::local(2026, 2, 1), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planning::goalSuggestion(c.target, c.saved, "USD", c.by), c.text) << c.by.toString().toStdString();
}

// Every rule is in Bills and next due April 1, so only name, amount, type, frequency and enabled
// vary.
RecurringRule rule(const QString& name, double amount, TxType type, RecurFrequency frequency, bool enabled = true)
{
    RecurringRule r;
    r.name = name;
    r.amount = amount;
    r.type = type;
    r.frequency = frequency;
    r.enabled = enabled;
    r.category = "Bills";
    r.nextDate = test::local(2026, 4, 1);
    return r;
}

TEST(PlanningRecurring, SharesSignsAndTruncation)
{
    AppData data;
    // The bills total is 1300 (Rent plus Gym). The disabled yearly 10000 is left out of it, as is
    // the transfer: 10000/12 ≈ 833 is 64% of 1300, and 500 is 38%.
    data.recurring = {rule("Salary", 3000, TxType::Income, RecurFrequency::Monthly),
                      rule("Rent", 1299, TxType::Expense, RecurFrequency::Monthly),
                      rule("Gym", 1, TxType::Expense, RecurFrequency::Monthly),
                      rule("Move", 500, TxType::Transfer, RecurFrequency::Monthly),
                      rule("Old", 10000, TxType::Expense, RecurFrequency::Yearly, false),
                      rule("Huge", 1e300, TxType::Transfer, RecurFrequency::Weekly, false)};
    // Shares are measured against this summary's totals.
    const auto summary = RecurringPosting::recurringSummary(data, test::local(2026, 3, 1));
    struct Case
    {
        int index;
        std::optional<QString> share;
        QString amount;
    };
    const Case cases[] = {
        {0, "100% of income", "+$3,000.00"},
        {1, "99% of bills", "\u2212$1,299.00"}, // 1299 / 1300 = 99.92…: truncated
        {2, "0% of bills", "\u2212$1.00"},
        {3, "38% of bills", "+$500.00"}, // a transfer measures against bills
        {4, "64% of bills", "\u2212$10,000.00"},
        {5, "9223372036854775807% of bills", ""}, // clamped, not undefined
    };
    for (const Case& c : cases) {
        const RecurringRule& r = data.recurring.at(c.index);
        EXPECT_EQ(planning::recurringShare(data, r, summary), c.share) << r.name.toStdString();
        // The last rule's amount text is not checked, only its clamped share.
        if (c.index < 5) {
            EXPECT_EQ(planning::recurringAmountText(r, "$"), c.amount) << r.name.toStdString();
        }
    }
}

TEST(PlanningRecurring, NoShareWithoutTotalsOnItsSide)
{
    AppData data;
    data.recurring = {rule("Rent", 100, TxType::Expense, RecurFrequency::Monthly),
                      rule("Side", 100, TxType::Income, RecurFrequency::Monthly, false)};
    const auto summary = RecurringPosting::recurringSummary(data, test::local(2026, 3, 1));
    // The only income rule is disabled, so there is no income total and no share.
    EXPECT_EQ(planning::recurringShare(data, data.recurring[1], summary), std::nullopt);
    EXPECT_EQ(planning::recurringShare(data, data.recurring[0], summary), QString("100% of bills"));
}

TEST(PlanningRecurring, DetailAndNextLines)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    RecurringRule r = rule("Rent", 100, TxType::Expense, RecurFrequency::Biweekly);
    // Frequency label, next date in the locale's medium format and category, joined by middle
    // dots.
    EXPECT_EQ(planning::recurringDetailLine(r, us), "Bi-weekly \u00B7 next Apr 1, 2026 \u00B7 Bills");
    RecurringSummary s;
    // A default summary has no next-due rule, so there is no line.
    EXPECT_EQ(planning::nextDueLine(s, us), std::nullopt);
    s.nextDue = r;
    EXPECT_EQ(planning::nextDueLine(s, us), QString("Next: Rent on Apr 1, 2026"));
}

TEST(PlanningRecurring, CategoryFollowsTheType)
{
    AppData data;
    const QStringList income = planning::categoriesForType(data, TxType::Income);
    const QStringList expense = planning::categoriesForType(data, TxType::Expense);
    ASSERT_FALSE(income.isEmpty());
    ASSERT_FALSE(expense.isEmpty());
    // Transfers offer the income categories.
    EXPECT_EQ(planning::categoriesForType(data, TxType::Transfer), income);
    struct Case
    {
        TxType type;
        QString current;
        QString after;
    };
    // A category already valid for the type is kept. Otherwise the first category of the type's
    // list replaces it, so income has no Bills.
    const Case cases[] = {
        {TxType::Income, "Bills", income.first()},         {TxType::Transfer, income.last(), income.last()},
        {TxType::Income, income.last(), income.last()},    {TxType::Expense, income.first(), expense.first()},
        {TxType::Expense, expense.last(), expense.last()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planning::categoryForType(data, c.type, c.current), c.after) << c.current.toStdString();
    // With every default income category hidden, the fallback is Other.
    data.settings.hiddenDefaultCategories = income;
    EXPECT_EQ(planning::categoryForType(data, TxType::Income, "Bills"), "Other");
}

TEST(PlanningEdits, StoreRecordAppendsReplacesOrWritesNothing)
{
    QList<Budget> list = {planBudget("A", 1), planBudget("B", 2)};
    Budget added = planBudget("C", 3);
    // With the new flag set, the record is appended.
    EXPECT_TRUE(storeRecord(list, added, true));
    EXPECT_EQ(list.last(), added);

    Budget edited = list[0];
    edited.monthlyLimit = 9;
    // Without the flag, the record replaces the stored one with its id and the size stays 3.
    EXPECT_TRUE(storeRecord(list, edited, false));
    EXPECT_EQ(list[0], edited);
    EXPECT_EQ(list.size(), 3);

    const QList<Budget> before = list;
    Budget gone = planBudget("Gone", 5);
    // An id that is not stored writes nothing and returns false.
    EXPECT_FALSE(storeRecord(list, gone, false));
    EXPECT_EQ(list, before);

    list.append(list[1]);
    // The duplicate goes too: the list shrinks from 4 to 2, so every record with that id is
    // removed.
    EXPECT_TRUE(planning::removeRecord(list, list[1].id));
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(planning::removeRecord(list, gone.id));
}

// ---- wishes

WishlistItem planWish(const QString& name, double price, double saved, WishPriority priority = WishPriority::Medium)
{
    WishlistItem w;
    w.name = name;
    w.price = price;
    w.saved = saved;
    w.priority = priority;
    return w;
}

// Dream sorts first, then High, Medium and Low. The two High wishes keep their stored order.
TEST(PlanningWishes, OrderByPriorityIsStable)
{
    const QList<WishlistItem> stored = {
        planWish("h1", 1, 0, WishPriority::High), planWish("l", 1, 0, WishPriority::Low),
        planWish("m", 1, 0, WishPriority::Medium), planWish("h2", 1, 0, WishPriority::High),
        planWish("d", 1, 0, WishPriority::Dream)};
    QStringList names;
    for (const auto& w : wishes::byPriority(stored))
        names << w.name;
    EXPECT_EQ(names, (QStringList{"d", "h1", "h2", "m", "l"}));
}

TEST(PlanningWishes, PercentagesAndSavedLines)
{
    struct Case
    {
        double price, saved;
        qint64 percent;
        QString line;
    };
    // The percent is saved over price, truncated (1/3 gives 33, 999/1000 gives 99). It is 0 at a
    // zero price, capped at 100 and not floored. A ratio too large for qint64 clamps to its
    // minimum. Negative amounts put the minus before the symbol.
    const Case cases[] = {
        {0, 50, 0, "$50.00 saved \u00B7 0%"},         {100, 150, 100, "$150.00 saved \u00B7 100%"},
        {3, 1, 33, "$1.00 saved \u00B7 33%"},         {1000, 999, 99, "$999.00 saved \u00B7 99%"},
        {100, -10, -10, "-$10.00 saved \u00B7 -10%"}, {1e-300, -1e300, std::numeric_limits<qint64>::min(), ""},
    };
    for (const Case& c : cases) {
        const WishlistItem w = planWish("x", c.price, c.saved);
        EXPECT_EQ(wishes::percent(w), c.percent) << c.price << " " << c.saved;
        // The extreme case has no saved line to compare.
        if (!c.line.isEmpty()) {
            EXPECT_EQ(wishes::savedLine(w), c.line);
        }
    }
}

TEST(PlanningWishes, SavingsAmountAcceptsOnlyAWholeFinitePositiveNumber)
{
    // A leading plus, an exponent, hex and a leading dot are accepted. Surrounding spaces,
    // grouping or decimal commas, symbols, signs other than a single plus, zero, negatives,
    // non-finite values and anything above 1e12 are refused.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5}, {"+3", 3.0},      {"1e2", 100.0}, {"0x10", 16.0}, {".5", 0.5},   {"12,50", {}},
        {" 5", {}},     {"5 ", {}},       {"0", {}},      {"-3", {}},     {"abc", {}},   {"", {}},
        {"inf", {}},    {"nan", {}},      {"1e400", {}},  {"$5", {}},     {"1,000", {}}, {"--5", {}},
        {"+-5", {}},    {"infinity", {}}, {"1e12", 1e12}, {"1e13", {}},   {"1e308", {}},
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(wishes::savingsAmount(QString::fromUtf8(text)), amount) << text;
}

TEST(PlanningWishes, PlainNumbers)
{
    // Whole values keep a trailing ".0". Very large and very small values switch to exponent form
    // with at least two exponent digits.
    const std::pair<double, const char*> cases[] = {{1299, "1299.0"}, {12.5, "12.5"},  {19.99, "19.99"},
                                                    {0, "0.0"},       {200, "200.0"},  {0.1, "0.1"},
                                                    {1e16, "1e+16"},  {1e-5, "1e-05"}, {-4, "-4.0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(wishes::plainNumber(value), QString(text)) << value;
}

TEST(PlanningWishes, AffordabilityPromptWithAndWithoutDate)
{
    WishlistItem w = planWish("Laptop", 1299, 200);
    const QString tail = "\nBased on the snapshot, answer: 1) Can they afford it now without wrecking their budget? "
                         "2) If not, when, and how much should they put aside monthly? 3) One honest "
                         "recommendation. Keep it under 200 words.\n\nSNAPSHOT\n";
    // Price and saved amount are written with plainNumber, and the snapshot is appended after the
    // fixed questions.
    EXPECT_EQ(wishes::affordabilityPrompt(w, "SNAPSHOT\n"),
              "The user wants to buy \"Laptop\" priced at 1299.0 (saved so far: 200.0)." + tail);
    // Only the date part goes into the prompt. The 23:30 time does not appear.
    w.targetDate = test::local(2026, 12, 24, 23, 30);
    EXPECT_EQ(wishes::affordabilityPrompt(w, "SNAPSHOT\n"),
              "The user wants to buy \"Laptop\" priced at 1299.0 (saved so far: 200.0). Target date: 2026-12-24." +
                  tail);
    // An empty name is inserted as it is, leaving the space before the question mark.
    EXPECT_EQ(wishes::affordabilityTitle(planWish("", 1, 0)), "Can I afford ?");
    EXPECT_EQ(wishes::affordabilityError("No key"), "\u26A0\uFE0F No key");
    EXPECT_EQ(wishes::affordabilitySystem(),
              "You are a pragmatic personal finance advisor. Use the user's real numbers.");
}

TEST(PlanningWishes, ConversionCaptionAndDescriptionExtra)
{
    AppData data;
    data.settings.baseCurrency = "USD";
    data.fxRates["EUR"] = 1.1;
    WishlistItem w = planWish("Bike", 0, 0);
    w.currency = "USD";
    // A wish in the base currency needs no conversion caption.
    EXPECT_EQ(wishes::conversionCaption(data, w), std::nullopt);
    EXPECT_EQ(wishes::descriptionExtra(w), "");
    w.currency = "EUR";
    EXPECT_EQ(wishes::conversionCaption(data, w), QString("\u2248 $0.00 in USD"));
    w.price = 100;
    // The price is converted with the EUR rate: 100 × 1.1 = 110 in USD. A zero price still gets a
    // caption.
    EXPECT_EQ(wishes::conversionCaption(data, w), QString("\u2248 $110.00 in USD"));
    EXPECT_EQ(wishes::descriptionExtra(w), "Approx price \u20AC100.00.");
    EXPECT_EQ(wishes::priorityLabel(WishPriority::Medium), "\u2B50\uFE0F Medium");
    EXPECT_EQ(wishes::title(w), "\u2B50\uFE0F Bike");
}

} // namespace
