/*
 * Table-driven tests of BudgetRule. Each Case gives budgets as a limit, a rollover flag and
 * month-by-month spending, and expects an order by use and a limit for each budget. The
 * parameterised test turns the rows into Budget values and answers the rule's spending questions
 * from the rows, recording every (index, monthsBack) pair it is asked. It then checks inOrderOfUse
 * with full limits and with Limits::None, checks monthsBefore, and checks that lines() repeats the
 * same uses. A separate test covers an empty budget list.
 */
#include "core/finance/BudgetRule.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kv;

namespace {

// One budget's input. spent[0] is the current month, and any month past the end of the vector is
// answered as zero by the spending callback below.
struct Row
{
    double limit;
    bool rollover;
    // What the budget spent this month (first) and k months back (k-th).
    std::vector<double> spent;
};

// Expected outcome: order holds budget indexes by place, while limits is indexed by budget index,
// not by place.
struct Case
{
    const char* name;
    std::vector<Row> budgets;
    std::vector<qsizetype> order; // indexes, most used first
    std::vector<double> limits;   // by index
};

// Rollover limits traced: {10, 0, 0, 0, 250} reads months 1 to 6 as 0, 0, 0, 250, 0, 0, so the
// carry is 600 - 250 = 350 and the limit is 450; {0, 0, 0, 0, 400, 300} gives a carry of 600 - 700
// = -100, which is clamped to 0, leaving 100. The orders fit spent over the plain limit, with a
// limit below a cent taken as a cent: 1/0.01 = 100 beats 0.5/0.01 = 50, which beats 900/1000.
const Case kCases[] = {
    {"a plain budget keeps its monthly limit, whatever it spent before", {{100, false, {40, 500, 500}}}, {0}, {100}},
    {"nothing spent before carries six whole limits", {{100, true, {0}}}, {0}, {700}},
    {"an earlier month's spending lowers the carry", {{100, true, {10, 0, 0, 0, 250}}}, {0}, {450}},
    {"this month's spending carries nothing", {{100, true, {600}}}, {0}, {700}},
    {"an overspent month eats into the others' carry", {{100, true, {0, 0, 400, 0, 0, 0, 0}}}, {0}, {300}},
    {"the carry never goes below zero", {{100, true, {0, 0, 0, 0, 400, 300}}}, {0}, {100}},
    {"the sixth month back still counts", {{100, true, {0, 0, 0, 0, 0, 0, 100}}}, {0}, {600}},
    {"most used first", {{1000, false, {900}}, {100, false, {50}}, {200, false, {190}}}, {2, 0, 1}, {1000, 100, 200}},
    {"the plain limit orders, so a rollover does not reorder",
     {{100, false, {80}}, {100, true, {90}}},
     {1, 0},
     {100, 700}},
    {"equal usage keeps the stored order",
     {{100, false, {95}}, {200, true, {190}}, {0, false, {0}}, {1000, false, {950}}, {0, false, {0}}},
     {0, 1, 3, 2, 4},
     {100, 1400, 0, 1000, 0}},
    {"a limit below a cent counts as a cent",
     {{1000, false, {900}}, {0, false, {1}}, {-50, false, {0.5}}},
     {1, 2, 0},
     {1000, 0, -50}},
    {"a negative limit rolling over carries nothing", {{-50, true, {0}}}, {0}, {-50}},
};

// Lets gtest print a Case by its name in failure output, not as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The case's name as a test name: its words run together, each capitalised.
std::string testName(const testing::TestParamInfo<Case>& info)
{
    // Builds the gtest test name. For example, "most used first" becomes "MostUsedFirst": each
    // character that is not alphanumeric is dropped and makes the next kept character a capital.
    std::string out;
    bool capital = true;
    for (const char* at = info.param.name; *at; ++at) {
        // Casting to unsigned char keeps isalnum and toupper defined for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(*at))) {
            capital = true;
            continue;
        }
        out += capital ? char(std::toupper(static_cast<unsigned char>(*at))) : *at;
        capital = false;
    }
    return out;
}

class BudgetRuleTable : public testing::TestWithParam<Case>
{
};

TEST_P(BudgetRuleTable, OrdersAndCarriesOver)
{
    const Case& c = GetParam();
    QList<Budget> budgets;
    for (const Row& row : c.budgets) {
        Budget b;
        b.id = QUuid::createUuid();
        b.category = QStringLiteral("Food");
        b.monthlyLimit = row.limit;
        b.rollover = row.rollover;
        budgets.append(b);
    }
    std::set<std::pair<qsizetype, int>> asked;
    // Answers spending from the case's rows and records each question, so the checks below can see
    // which months were read.
    const BudgetRule::Spending spending = [&](qsizetype index, int monthsBack) {
        asked.insert({index, monthsBack});
        const std::vector<double>& spent = c.budgets.at(size_t(index)).spent;
        return size_t(monthsBack) < spent.size() ? spent.at(size_t(monthsBack)) : 0.0;
    };

    // The result must have one Use per budget, in the case's order.
    const QList<BudgetRule::Use> uses = BudgetRule::inOrderOfUse(budgets, spending);
    ASSERT_EQ(size_t(uses.size()), c.order.size());
    for (size_t i = 0; i < c.order.size(); ++i) {
        const BudgetRule::Use& use = uses.at(qsizetype(i));
        EXPECT_EQ(use.index, c.order.at(i)) << "place " << i;
        // A Use's spent is always the current month, the first entry of the row, even for rollover
        // budgets.
        EXPECT_EQ(use.spent, c.budgets.at(size_t(use.index)).spent.front()) << "place " << i;
        // Looked up by use.index, because limits is indexed by budget, not by place.
        EXPECT_EQ(use.limit, c.limits.at(size_t(use.index))) << "budget " << use.index;
    }

    // Only a rollover budget's earlier months are read, and never more than six of them.
    for (const auto& [index, monthsBack] : asked) {
        EXPECT_GE(monthsBack, 0);
        EXPECT_LE(monthsBack, BudgetRule::kRolloverMonths);
        if (monthsBack > 0) {
            EXPECT_TRUE(budgets.at(index).rollover) << "budget " << index << " asked " << monthsBack;
        }
    }
    // monthsBefore must be kRolloverMonths as soon as one budget rolls over, and zero otherwise.
    const bool anyRollover = std::any_of(c.budgets.cbegin(), c.budgets.cend(), [](const Row& r) { return r.rollover; });
    EXPECT_EQ(BudgetRule::monthsBefore(budgets), anyRollover ? BudgetRule::kRolloverMonths : 0);

    // Read for the order alone, the rule keeps the order and the spending, leaves each limit the
    // monthly one and asks for no month before.
    asked.clear();
    // Running the rule again with Limits::None must reuse the same callback, so asked is cleared
    // first to see only this run's questions.
    const QList<BudgetRule::Use> order = BudgetRule::inOrderOfUse(budgets, spending, BudgetRule::Limits::None);
    ASSERT_EQ(order.size(), uses.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order.at(i).index, uses.at(i).index) << "place " << i;
        EXPECT_EQ(order.at(i).spent, uses.at(i).spent) << "place " << i;
        // With Limits::None, even a rollover budget reports its plain monthlyLimit.
        EXPECT_EQ(order.at(i).limit, budgets.at(order.at(i).index).monthlyLimit) << "place " << i;
    }
    for (const auto& [index, monthsBack] : asked)
        EXPECT_EQ(monthsBack, 0) << "budget " << index;
    EXPECT_EQ(BudgetRule::monthsBefore(budgets, BudgetRule::Limits::None), 0);

    // The lines are the same uses, told by their budgets.
    const QList<BudgetLine> lines = BudgetRule::lines(budgets, spending);
    ASSERT_EQ(lines.size(), uses.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i), (BudgetLine{budgets.at(uses.at(i).index), uses.at(i).spent, uses.at(i).limit}));
}

// testName turns each case's sentence into its gtest name.
INSTANTIATE_TEST_SUITE_P(Budgets, BudgetRuleTable, testing::ValuesIn(kCases), testName);

TEST(BudgetRule, NoBudgetsNothingAsked)
{
    bool asked = false;
    // With no budgets there is nothing to rank, so the callback must never run.
    EXPECT_TRUE(BudgetRule::inOrderOfUse({}, [&](qsizetype, int) {
                    asked = true;
                    return 0.0;
                }).isEmpty());
    EXPECT_FALSE(asked);
    EXPECT_EQ(BudgetRule::monthsBefore({}), 0);
}

} // namespace
