/*
 * Tests PeriodFigures over an AppData filled through the test helpers in local time. The cases
 * cover month totals and lists, per-category spend with splits, subcategories and rates, monthly
 * averages, history buckets by calendar unit, and top-category series. The split() and part()
 * helpers build a Shopping expense whose parts carry their own categories. The results show the
 * parts counting toward category spend in place of the parent's category, while totals use the
 * parent amount.
 */
#include "FinanceTestUtil.h"

#include "core/finance/PeriodFigures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Shopping gets no spend below, since its parts take its place in category figures.
Transaction split(double amount, const QDateTime& date, QList<Split> parts)
{
    Transaction t = test::expense(amount, date, QStringLiteral("Shopping"));
    t.splits = std::move(parts);
    return t;
}

Split part(const QString& category, double amount, const QString& sub = {})
{
    return Split{QUuid::createUuid(), category, sub, amount};
}

// The month window includes its first instant and excludes the next month's. The 1 April 00:00
// expense is left out, while 1 March 00:00 and 31 March 23:59:59 count, so expenses are 2 + 4 = 6.
// The transfer adds to neither total yet is listed, giving 3 transactions. A range whose start
// equals its end yields empty Totals.
TEST(PeriodFigures, MonthWindowIsHalfOpen)
{
    AppData data;
    data.transactions = {test::expense(1, test::local(2026, 4, 1, 0)), test::expense(2, test::local(2026, 3, 1, 0)),
                         test::expense(4, test::local(2026, 3, 31, 23, 59, 59)),
                         test::tx(TxType::Transfer, 8, test::local(2026, 3, 5))};
    const QDateTime mid = test::local(2026, 3, 17);
    EXPECT_EQ(PeriodFigures::totalsInMonthOf(data, mid), (Totals{0, 6}));
    EXPECT_EQ(PeriodFigures::transactionsInMonthOf(data, mid).size(), 3); // transfers are listed
    EXPECT_EQ(PeriodFigures::transactionsOnDay(data, test::local(2026, 3, 5, 23)).size(), 1);
    EXPECT_EQ(PeriodFigures::totals(data, test::local(2026, 3, 1, 0), test::local(2026, 3, 1, 0)), (Totals{}));
}

// With EUR at 2.0, the 10 EUR expense counts 20, and the XYZ expense counts 3 at rate 1. The split
// counts its full 100 in totals, giving 128. By category, Groceries gets its 60 part and Dining
// gets 30 + 5 + 20 + 3 = 58. Dining with subcategory Coffee is the split part 30 plus the coffee
// expense 5, which is 35.
TEST(PeriodFigures, SplitsSubcategoriesAndRates)
{
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    const QDateTime d = test::local(2026, 3, 10);
    Transaction coffee = test::expense(5, d, QStringLiteral("Dining"));
    coffee.subcategory = QStringLiteral("Coffee");
    data.transactions = {split(100, d, {part("Groceries", 60, "Fruit"), part("Dining", 30, "Coffee")}), coffee,
                         test::expense(10, d, QStringLiteral("Dining"), QStringLiteral("EUR")),
                         test::expense(3, d, QStringLiteral("Dining"), QStringLiteral("XYZ")), // no rate: 1
                         test::income(50, d)};
    EXPECT_EQ(PeriodFigures::totalsInMonthOf(data, d), (Totals{50, 100 + 5 + 20 + 3}));
    const QList<CategoryTotal> spend = PeriodFigures::spendByCategoryInMonthOf(data, d);
    EXPECT_EQ(spend, (QList<CategoryTotal>{{QStringLiteral("Groceries"), 60}, {QStringLiteral("Dining"), 58}}));
    EXPECT_DOUBLE_EQ(PeriodFigures::spent(data, QStringLiteral("Groceries"), {}, d), 60);
    EXPECT_DOUBLE_EQ(PeriodFigures::spent(data, QStringLiteral("Dining"), {}, d), 58);
    EXPECT_DOUBLE_EQ(PeriodFigures::spent(data, QStringLiteral("Dining"), QStringLiteral("Coffee"), d), 35);
    EXPECT_DOUBLE_EQ(PeriodFigures::spent(data, QStringLiteral("Shopping"), {}, d), 0);
}

// With no data, monthlyHistory still returns one entry per requested month. Each entry starts at
// 00:00 on the 1st and the last is the current month, so six months run from January to June. A
// negative count gives an empty list.
TEST(PeriodFigures, EmptyDocument)
{
    AppData data;
    const QDateTime now = test::local(2026, 6, 15);
    EXPECT_EQ(PeriodFigures::totalsInMonthOf(data, now), (Totals{}));
    EXPECT_TRUE(PeriodFigures::spendByCategoryInMonthOf(data, now).isEmpty());
    EXPECT_EQ(PeriodFigures::avgMonthlyIncome(data, now), 0);
    const QList<MonthlyHistoryEntry> h = PeriodFigures::monthlyHistory(data, 6, now);
    ASSERT_EQ(h.size(), 6);
    EXPECT_EQ(h.first().month, test::local(2026, 1, 1, 0));
    EXPECT_EQ(h.last().month, test::local(2026, 6, 1, 0));
    EXPECT_TRUE(PeriodFigures::monthlyHistory(data, -3, now).isEmpty());
}

// Only months that have entries are averaged. Income in February (300) and June (500) averages
// 400, not 800 / 6, and the 9999 from 31 December 2025 lies outside the window. The lone May
// expense gives 90.
TEST(PeriodFigures, AveragesSkipEmptyMonths)
{
    AppData data;
    const QDateTime now = test::local(2026, 6, 15);
    data.transactions = {test::income(300, test::local(2026, 2, 3)), test::income(500, test::local(2026, 6, 20)),
                         test::income(9999, test::local(2025, 12, 31)), test::expense(90, test::local(2026, 5, 1))};
    EXPECT_DOUBLE_EQ(PeriodFigures::avgMonthlyIncome(data, now), 400);
    EXPECT_DOUBLE_EQ(PeriodFigures::avgMonthlyExpenses(data, now), 90);
}

// Day buckets start at start and keep its 15:30 wall time. The 15:29 expense falls in the first
// bucket and the 15:30 one in the second. The 16 June income lands in the bucket that begins 15
// June 15:30, the last start at or before now. A start after now yields no buckets.
TEST(PeriodFigures, HistoryBuckets)
{
    AppData data;
    const QDateTime now = test::local(2026, 6, 15, 16);
    const QDateTime start = test::local(2026, 6, 13, 15, 30);
    data.transactions = {test::expense(1, test::local(2026, 6, 14, 15, 29)),
                         test::expense(2, test::local(2026, 6, 14, 15, 30)),
                         test::income(4, test::local(2026, 6, 16, 10))}; // beyond now, inside the last bucket
    EXPECT_TRUE(PeriodFigures::history(data, now.addSecs(1), CalendarUnit::Day, now).isEmpty());
    const QList<HistoryEntry> h = PeriodFigures::history(data, start, CalendarUnit::Day, now);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h.at(0), (HistoryEntry{start, 0, 1}));
    EXPECT_EQ(h.at(1), (HistoryEntry{test::local(2026, 6, 14, 15, 30), 0, 2}));
    EXPECT_EQ(h.at(2), (HistoryEntry{test::local(2026, 6, 15, 15, 30), 4, 0}));

    // Each month is added to the previous bucket start, so once 31 January clamps to 28 February,
    // later buckets stay on the 28th. 28 June is after now and is not included.
    const QList<QDateTime> months = PeriodFigures::bucketStarts(test::local(2026, 1, 31), CalendarUnit::Month, now);
    EXPECT_EQ(months, (QList<QDateTime>{test::local(2026, 1, 31), test::local(2026, 2, 28), test::local(2026, 3, 28),
                                        test::local(2026, 4, 28), test::local(2026, 5, 28)}));
}

// In Berlin the clocks go forward in the night to 29 March 2026, so the bucket from 29 to 30 March
// lasts only 23 hours, while every bucket still starts at local midnight.
TEST(PeriodFigures, DayBucketsKeepTheWallClockAcrossDaylightSaving)
{
    test::ScopedZone berlin("Europe/Berlin");
    const QDateTime start = test::local(2026, 3, 28, 0);
    const QList<QDateTime> days = PeriodFigures::bucketStarts(start, CalendarUnit::Day, test::local(2026, 3, 30, 1));
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days.at(2), test::local(2026, 3, 30, 0));
    EXPECT_EQ(days.at(1).secsTo(days.at(2)), 23 * 3600);
}

// categorySeries keeps up to count categories, with Rent (100) ahead of Dining (40 + 7 = 47) and
// Travel (30). Each chosen category gets one point per bucket start at or before now. The 7 on 16
// June at 10:00 is within now plus one day, so it adds to June's point, making 47. A count of 0
// gives an empty list.
TEST(PeriodFigures, CategorySeries)
{
    AppData data;
    const QDateTime now = test::local(2026, 6, 15, 12);
    const QDateTime start = test::local(2026, 4, 1, 0);
    data.transactions = {test::expense(100, test::local(2026, 4, 3), QStringLiteral("Rent")),
                         test::expense(40, test::local(2026, 6, 2), QStringLiteral("Dining")),
                         test::expense(30, test::local(2026, 5, 2), QStringLiteral("Travel")),
                         test::expense(500, test::local(2026, 6, 17), QStringLiteral("Pets")), // after now + 1 day
                         test::expense(7, test::local(2026, 6, 16, 10), QStringLiteral("Dining"))};
    EXPECT_TRUE(PeriodFigures::categorySeries(data, start, CalendarUnit::Month, 0, now).isEmpty());
    const QList<CategorySeries> two = PeriodFigures::categorySeries(data, start, CalendarUnit::Month, 2, now);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0).key, QStringLiteral("Rent"));
    EXPECT_EQ(two.at(1).key, QStringLiteral("Dining"));
    EXPECT_EQ(two.at(1).value,
              (QList<SeriesPoint>{{start, 0}, {test::local(2026, 5, 1, 0), 0}, {test::local(2026, 6, 1, 0), 47}}));
    const QList<CategorySeries> all = PeriodFigures::categorySeries(data, start, CalendarUnit::Month, 10, now);
    EXPECT_EQ(all.size(), 3); // Pets is not chosen: it lies after now + 1 day
    // Keys are listed even when no bucket start is at or before now.
    const QList<CategorySeries> late =
        PeriodFigures::categorySeries(data, now.addSecs(3600), CalendarUnit::Day, 5, now);
    // An hour after now leaves no bucket start, yet one key is still chosen, and its series is
    // empty.
    ASSERT_EQ(late.size(), 1);
    EXPECT_TRUE(late.at(0).value.isEmpty());
}

} // namespace
