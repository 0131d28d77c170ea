/*
 * Tests the calendar helpers against local time in zones set by ScopedZone. monthCells must give
 * 42 local midnights starting on the Sunday on or before the 1st, including across daylight-saving
 * changes and a leap February. shiftMonth must land on local midnight of the target month's first
 * day. dayNet adds income, subtracts expenses and adds transfers, converting through fxRates.
 * dayFigures groups a window's transactions by local date, with a count, a net and the first four
 * types as dots.
 */
#include "FinanceTestUtil.h"

#include "core/finance/CalendarFigures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// month is the 1st of the month shown; leadDays is the number of cells before it; lastCell is
// firstCell plus 41 days. For example, August 2026 starts on a Saturday, so the grid runs from 26
// July to 5 September.
struct GridCase
{
    const char* name;
    const char* zone;
    QDate month;
    QDate firstCell;
    int leadDays;
    QDate lastCell;
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class MonthGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(MonthGrid, FortyTwoMidnightsFromTheSundayOnOrBeforeTheFirst)
{
    const GridCase& c = GetParam();
    test::ScopedZone zone(c.zone);
    // Any instant in the month will do: the middle of its 20th day.
    const QDateTime inMonth = test::local(c.month.year(), c.month.month(), 20, 15, 30);
    const QList<std::optional<QDateTime>> cells = calendar::monthCells(inMonth);
    ASSERT_EQ(cells.size(), 42);
    QDate expected = c.firstCell;
    for (int i = 0; i < cells.size(); ++i) {
        ASSERT_TRUE(cells[i].has_value()) << i;
        // Cells are compared in local time, since the grid is built from local midnights.
        const QDateTime local = cells[i]->toLocalTime();
        EXPECT_EQ(local.date(), expected) << i;
        EXPECT_EQ(local.time(), QTime(0, 0)) << i;
        expected = expected.addDays(1);
    }
    EXPECT_EQ(cells.front()->toLocalTime().date().dayOfWeek(), Qt::Sunday);
    // The cell at index leadDays must be the 1st, for example index 6 for August 2026.
    EXPECT_EQ(cells[c.leadDays]->toLocalTime().date(), c.month);
    EXPECT_EQ(cells.back()->toLocalTime().date(), c.lastCell);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthGrid,
    ::testing::Values(GridCase{"FebruaryStartingOnSunday", "UTC", {2026, 2, 1}, {2026, 2, 1}, 0, {2026, 3, 14}},
                      GridCase{"AugustStartingOnSaturday", "UTC", {2026, 8, 1}, {2026, 7, 26}, 6, {2026, 9, 5}},
                      // Clocks go forward on 29 March 2026 and back on 25 October 2026 in Berlin: every cell is
                      // still one day after the one before it, at local midnight.
                      GridCase{"BerlinSpringForward", "Europe/Berlin", {2026, 3, 1}, {2026, 3, 1}, 0, {2026, 4, 11}},
                      GridCase{"BerlinFallBack", "Europe/Berlin", {2026, 10, 1}, {2026, 9, 27}, 4, {2026, 11, 7}},
                      GridCase{"LeapFebruaryInTokyo", "Asia/Tokyo", {2028, 2, 1}, {2028, 1, 30}, 2, {2028, 3, 11}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarFigures, WeekdayHeaderIsFixed)
{
    EXPECT_EQ(calendar::weekdayNames(), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
}

// The cases cover moves across both Berlin clock changes, across year ends in both directions, a
// zero shift (which returns the same month) and 14 months forward from January 2026 to March 2027.
TEST(CalendarFigures, ShiftMonthLandsOnTheFirstInstantAcrossDaylightSaving)
{
    test::ScopedZone berlin("Europe/Berlin");
    const struct
    {
        QDate from;
        int by;
        QDate to;
    } cases[] = {
        {{2026, 3, 1}, 1, {2026, 4, 1}},   {{2026, 3, 1}, -1, {2026, 2, 1}}, {{2026, 10, 1}, 1, {2026, 11, 1}},
        {{2026, 1, 1}, -1, {2025, 12, 1}}, {{2026, 12, 1}, 1, {2027, 1, 1}}, {{2026, 5, 1}, 0, {2026, 5, 1}},
        {{2026, 1, 1}, 14, {2027, 3, 1}},
    };
    for (const auto& c : cases) {
        // Each start is local midnight on the 1st, the same kind of instant shiftMonth must
        // return.
        const QDateTime month = QDateTime(c.from, QTime(0, 0), Qt::LocalTime);
        const QDateTime shifted = calendar::shiftMonth(month, c.by).toLocalTime();
        EXPECT_EQ(shifted.date(), c.to) << c.from.toString(Qt::ISODate).toStdString() << " " << c.by;
        EXPECT_EQ(shifted.time(), QTime(0, 0));
    }
}

TEST(CalendarFigures, DayNetAddsIncomeAndTransfersAndConvertsCurrencies)
{
    AppData data;
    // EUR is rated at 2, so 10 EUR counts as 20. JPY has no rate and counts at face value.
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    const QDateTime d = test::local(2026, 3, 10);
    const struct
    {
        const char* name;
        QList<Transaction> day;
        double net;
    } cases[] = {
        {"IncomeAndExpense", {test::income(100, d), test::expense(30, d)}, 70},
        {"OnlyExpense", {test::expense(45, d)}, -45},
        {"Transfer", {test::tx(TxType::Transfer, 50, d)}, 50},
        {"RatedCurrency", {test::income(10, d, "Salary", "EUR")}, 20},
        {"CurrencyWithoutRate", {test::income(10, d, "Salary", "JPY")}, 10},
        {"CancelOut", {test::income(25, d), test::expense(25, d)}, 0},
        {"Empty", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(calendar::dayNet(data, c.day), c.net) << c.name;
}

TEST(CalendarFigures, DayFiguresCountEveryTransactionAndDotTheFirstFour)
{
    AppData data;
    // Six transactions on 10 March at 09:00, one at midnight on the 11th, and one before the
    // window opens.
    const QDateTime d = test::local(2026, 3, 10, 9);
    data.transactions = {test::expense(1, d),
                         test::income(2, d),
                         test::tx(TxType::Transfer, 4, d),
                         test::expense(8, d),
                         test::income(16, d),
                         test::income(32, d),
                         test::expense(5, test::local(2026, 3, 11, 0)),
                         test::expense(7, test::local(2026, 2, 28, 23))}; // outside the window
    const auto figures = calendar::dayFigures(data, test::local(2026, 3, 1, 0), test::local(2026, 4, 1, 0));
    // Only days with transactions get an entry, so the February one is left out and the map has
    // two days.
    ASSERT_EQ(figures.size(), 2);
    const calendar::DayFigures tenth = figures.value(QDate(2026, 3, 10));
    EXPECT_EQ(tenth.count, 6);
    // The count and the net cover all six transactions, while the dots keep only the first four
    // types in stored order.
    EXPECT_DOUBLE_EQ(tenth.net, -1 + 2 + 4 - 8 + 16 + 32);
    EXPECT_EQ(tenth.dots, (QList<TxType>{TxType::Expense, TxType::Income, TxType::Transfer, TxType::Expense}));
    // DayFigures compares as {count, net, dots}.
    EXPECT_EQ(figures.value(QDate(2026, 3, 11)), (calendar::DayFigures{1, -5, {TxType::Expense}}));
}

TEST(CalendarFigures, DayFiguresFollowTheLocalDayInAZoneAheadOfUtc)
{
    test::ScopedZone tokyo("Asia/Tokyo");
    AppData data;
    // 23:30 UTC on 9 March is 08:30 on 10 March in Tokyo.
    data.transactions = {test::expense(3, QDateTime(QDate(2026, 3, 9), QTime(23, 30), Qt::UTC))};
    // The window and the day keys follow Tokyo time, so the transaction belongs to 10 March.
    const auto figures = calendar::dayFigures(data, test::local(2026, 3, 1, 0), test::local(2026, 4, 1, 0));
    EXPECT_TRUE(figures.contains(QDate(2026, 3, 10)));
    EXPECT_FALSE(figures.contains(QDate(2026, 3, 9)));
}

} // namespace
