/*
 * Checks the report figures against fixed clocks and small documents built by hand. It covers
 * range starts and bucket counts, the year-over-year windows, change texts, subscription detection
 * and its captions, the order of saved reports, the month window, the content figures of a report,
 * and the export names and prompt. Each test builds an AppData, calls one or two functions and
 * compares exact values, so every expected number can be traced back to its inputs. Tests whose
 * results depend on the zone or locale first open a test::ScopedZone or test::ScopedLocale.
 */
#include "FinanceTestUtil.h"

#include "core/finance/ReportFigures.h"
#include "core/model/DateHelpers.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

// Builds an expense in the Subscriptions category under the given payee, which is the field
// detectSubscriptions groups on; the currency defaults to USD.
Transaction charge(const QString& payee, double amount, const QDateTime& date,
                   const QString& currency = QStringLiteral("USD"))
{
    Transaction t = test::expense(amount, date, QStringLiteral("Subscriptions"), currency);
    t.payee = payee;
    return t;
}

TEST(ReportFigures, RangesNamesStartsAndBucketCounts)
{
    test::ScopedZone berlin("Europe/Berlin");
    // Sunday 13 December 2026, 15:30 local.
    const QDateTime now = test::local(2026, 12, 13, 15, 30);
    // Each row pairs a range with its name, its first local midnight and its bucket count for this
    // now. Seven days back from Sunday 13 December starts on 7 December (7 through 13 is seven
    // days). Thirty days starts on 14 November (17 days of November plus 13 of December).
    const struct
    {
        ReportRange range;
        const char* name;
        QDate start;
        CalendarUnit unit;
        int buckets;
    } cases[] = {
        {ReportRange::Days7, "7 days", {2026, 12, 7}, CalendarUnit::Day, 7},
        {ReportRange::Days30, "30 days", {2026, 11, 14}, CalendarUnit::Day, 30},
        {ReportRange::Months3, "3 months", {2026, 10, 1}, CalendarUnit::Month, 3},
        {ReportRange::Months6, "6 months", {2026, 7, 1}, CalendarUnit::Month, 6},
        {ReportRange::Months12, "12 months", {2026, 1, 1}, CalendarUnit::Month, 12},
        {ReportRange::Months24, "24 months", {2025, 1, 1}, CalendarUnit::Month, 24},
    };
    // The loop indexes allRanges and the table together, so allRanges must hold exactly these six
    // in this order.
    ASSERT_EQ(allRanges().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allRanges()[i], c.range);
        EXPECT_EQ(rangeName(c.range), c.name);
        const QDateTime start = rangeStart(c.range, now);
        // Compared in local time, so the start is checked as local midnight whatever zone the
        // returned value carries.
        EXPECT_EQ(start.toLocalTime(), QDateTime(c.start, QTime(0, 0), Qt::LocalTime)) << c.name;
        EXPECT_EQ(bucketUnit(c.range), c.unit) << c.name;
        // Buckets step from start to now one unit at a time; with months, 1 October to 13 December
        // gives October, November and December, three buckets.
        const QList<QDateTime> buckets = PeriodFigures::bucketStarts(start, c.unit, now);
        ASSERT_EQ(buckets.size(), c.buckets) << c.name;
        for (const QDateTime& b : buckets)
            EXPECT_EQ(b.toLocalTime().time(), QTime(0, 0)) << c.name;
    }
    // "30 days" crosses no change here; one that crosses the spring change still starts at midnight.
    const QDateTime spring = test::local(2026, 4, 10, 9);
    // Going back 30 days from 10 April gives 20 days of March (12 to 31) and 10 of April, so the
    // range starts on 12 March.
    EXPECT_EQ(rangeStart(ReportRange::Days30, spring).toLocalTime(), QDateTime({2026, 3, 12}, {0, 0}, Qt::LocalTime));
    // The day count must still be 30 although one day in the range is shorter.
    EXPECT_EQ(PeriodFigures::bucketStarts(rangeStart(ReportRange::Days30, spring), CalendarUnit::Day, spring).size(),
              30);
}

TEST(ReportFigures, YearOverYearRollsWithNowAndCountsOnlyExpenses)
{
    // now sets both windows. Last year runs from 13 December 2025 15:30 (A) through now. The prior
    // year runs from 13 December 2024 15:30 (B) up to but not including A, as the marked rows
    // show.
    const QDateTime now = test::local(2026, 12, 13, 15, 30);
    AppData data;
    // EUR converts at 2.0; JPY has no rate and counts one to one.
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    data.transactions = {
        test::expense(100, test::local(2025, 12, 13, 15, 30)), // exactly 12 months back: last year
        test::expense(10, test::local(2026, 6, 1), "Other", "EUR"),
        test::expense(5, test::local(2026, 6, 1), "Other", "JPY"),
        test::income(999, test::local(2026, 6, 1)),
        test::tx(TxType::Transfer, 999, test::local(2026, 6, 1)),
        test::expense(7, test::local(2026, 12, 13, 15, 31)),    // after now: neither
        test::expense(3, now),                                  // stamped in now's millisecond: last year
        test::expense(9, now.addMSecs(1)),                      // the next millisecond: neither
        test::expense(80, test::local(2025, 12, 13, 15, 29)),   // just before A: prior
        test::expense(20, test::local(2024, 12, 13, 15, 30)),   // exactly 24 months back: prior
        test::expense(1000, test::local(2024, 12, 13, 15, 29)), // before B: neither
    };
    const YearOverYear yoy = yearOverYear(data, now);
    // 100 at A, 20 from the EUR 10, 5 from the JPY with no rate, and 3 at now; the income and the
    // transfer are left out.
    EXPECT_DOUBLE_EQ(yoy.lastYear, 100 + 20 + 5 + 3);
    // 80 just before A plus 20 at exactly B.
    EXPECT_DOUBLE_EQ(yoy.priorYear, 100);
    // (128 - 100) / 100 = 0.28.
    EXPECT_DOUBLE_EQ(yoy.change, 0.28);
    // An empty document gives all three values as zero, the change included, even though the prior
    // year is zero.
    EXPECT_EQ(yearOverYear(AppData{}, now), (YearOverYear{0, 0, 0}));
}

TEST(ReportFigures, ChangeTexts)
{
    // The change is a fraction. Its text is the percentage cut toward zero, with a plus sign for
    // zero and above, so -0.004 becomes 0% with no sign. A value too large for a 64-bit integer
    // shows the largest one.
    const struct
    {
        double change;
        const char* text;
    } cases[] = {
        {0.129, "+12%"},
        {-0.004, "0%"},
        {0, "+0%"},
        {-0.4, "-40%"},
        {1.0, "+100%"},
        {-1.0, "-100%"},
        {1e300, "+9223372036854775807%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeText(c.change), c.text) << c.change;
}

TEST(ReportFigures, SubscriptionAuditGroupsBySpreadAndOrdersByMean)
{
    const QDateTime d = test::local(2026, 3, 1);
    // Each row is one payee with these charges. A group is listed when its population spread is
    // small against its mean. 10,10,13 has mean 11 and spread about 1.41, a ratio near 0.13, so it
    // is listed. 10,10,14 has mean 11.33 and spread about 1.89, a ratio near 0.17, so it is not.
    // Two charges, or charges that are all zero, are not listed.
    const struct
    {
        const char* name;
        QList<double> amounts;
        bool listed;
    } spreads[] = {
        {"TenTenEleven", {10, 10, 11}, true},   {"TenTenFourteen", {10, 10, 14}, false},
        {"TenTenThirteen", {10, 10, 13}, true}, {"FourCharges", {20, 20, 20, 26}, true},
        {"TwoCharges", {9, 9}, false},          {"AllZero", {0, 0, 0}, false},
    };
    for (const auto& c : spreads) {
        AppData data;
        for (double a : c.amounts)
            data.transactions.append(charge(QStringLiteral("Netflix"), a, d));
        EXPECT_EQ(detectSubscriptions(data).size(), c.listed ? 1 : 0) << c.name;
    }

    // 85, 115, 85, 115: mean 100, population spread exactly 15, a ratio of 0.15, which is not below.
    AppData exact;
    for (double a : {85.0, 115.0, 85.0, 115.0})
        exact.transactions.append(charge(QStringLiteral("Edge"), a, d));
    EXPECT_TRUE(detectSubscriptions(exact).isEmpty());

    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    // Payees group ignoring letter case, so Spotify, spotify and SPOTIFY form one group of three.
    // The three charges with an empty payee are never listed.
    data.transactions = {
        charge("Spotify", 10, test::local(2026, 1, 5)),
        charge("GYM", 30, test::local(2026, 1, 7)),
        charge("spotify", 10, test::local(2026, 3, 5)),
        charge("Gym", 30, test::local(2026, 2, 7)),
        charge("SPOTIFY", 10, test::local(2026, 2, 5)),
        charge("gym", 15, test::local(2026, 3, 7), "EUR"), // 30 at the rate
        charge(" Spotify", 10, test::local(2026, 1, 5)),   // a space makes a group of its own
        charge(" Spotify", 10, test::local(2026, 1, 5)),
        charge("Cloud", 5, test::local(2026, 4, 1), "JPY"), // no rate: one to one
        charge("Cloud", 5, test::local(2026, 4, 1), "JPY"),
        charge("Cloud", 5, test::local(2026, 4, 1), "JPY"),
        charge("", 10, d),
        charge("", 10, d),
        charge("", 10, d),
    };
    // An income under the same payee is ignored, so Spotify's count stays 3.
    Transaction income = test::income(10, d);
    income.payee = QStringLiteral("Spotify");
    data.transactions.append(income);
    const QList<DetectedSub> subs = detectSubscriptions(data);
    // Entries are sorted by mean, highest first: 30, 10, 5.
    ASSERT_EQ(subs.size(), 3);
    // Each entry holds the group's spelling, its mean in base currency, its count and its latest
    // date. GYM and Spotify are the spellings of each group's first stored charge, which is also
    // its earliest here. The gym charge of EUR 15 counts as 30, so its mean is 30.
    EXPECT_EQ(subs[0], (DetectedSub{"GYM", 30, 3, test::local(2026, 3, 7)}));
    EXPECT_EQ(subs[1], (DetectedSub{"Spotify", 10, 3, test::local(2026, 3, 5)}));
    EXPECT_EQ(subs[2], (DetectedSub{"Cloud", 5, 3, test::local(2026, 4, 1)}));
    // The monthly total is the sum of the means, 30 + 10 + 5 = 45.
    EXPECT_EQ(subscriptionSummary(subs, "$"), "Detected 3 likely recurring charges \u2014 $45.00 / month ");
    EXPECT_EQ(subscriptionSummary({subs[2]}, "$"), "Detected 1 likely recurring charges \u2014 $5.00 / month ");
    EXPECT_EQ(subscriptionMonthly(subs[1], "$"), "$10.00/mo");
}

TEST(ReportFigures, SubscriptionCaptionAbbreviatesTheLastDate)
{
    test::ScopedLocale us;
    const DetectedSub sub{"Netflix", 15.49, 4, test::local(2026, 3, 5, 23)};
    // The abbreviated style, not the numeric short one ("3/5/26").
    EXPECT_EQ(subscriptionCaption(sub), "4\u00d7 \u00b7 last Mar 5, 2026");
    // The stamp uses the same abbreviated date followed by a 12-hour time.
    EXPECT_EQ(reportStamp(test::local(2026, 12, 13, 15, 30)), "Dec 13, 2026, 3:30 PM");
}

TEST(ReportFigures, SavedReportsNewestFirstKeepingTiesInStoredOrder)
{
    AppData data;
    const auto report = [](const char* title, const QDateTime& created) {
        SavedReport r;
        r.title = title;
        r.created = created;
        return r;
    };
    // Reports 2 and 3 share a timestamp and differ only in body, so their order in the result
    // shows that ties keep their stored order.
    data.reports = {report("March 2026 Report", test::local(2026, 3, 2)),
                    report("February 2026 Report (auto)", test::local(2026, 3, 1)),
                    report("April 2026 Report", test::local(2026, 4, 2)),
                    report("April 2026 Report", test::local(2026, 4, 2))};
    data.reports[3].body = QStringLiteral("second");
    // The result is a sorted copy: the two April reports, then 2 March, then 1 March.
    const QList<SavedReport> sorted = reportsNewestFirst(data);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted[0], data.reports[2]);
    EXPECT_EQ(sorted[1], data.reports[3]);
    EXPECT_EQ(sorted[2], data.reports[0]);
    EXPECT_EQ(sorted[3], data.reports[1]);
    EXPECT_EQ(data.reports[0].title, "March 2026 Report"); // the stored list is untouched
}

TEST(ReportFigures, MonthWindowIsTheCalendarMonthUnderWay)
{
    test::ScopedLocale us;
    // Each row gives a now and the zone it is read in. The window runs from the first local
    // midnight of that month to the first of the next. So December rolls into January of the next
    // year, 23:59 on 31 March stays in March, and midnight on 1 October already belongs to
    // October.
    const struct
    {
        const char* zone;
        QDateTime now;
        QDate start;
        QDate end;
        const char* label;
    } cases[] = {
        {"UTC", test::local(2026, 12, 13, 15, 30), {2026, 12, 1}, {2027, 1, 1}, "December 2026"},
        {"Europe/Berlin", test::local(2026, 3, 31, 23, 59), {2026, 3, 1}, {2026, 4, 1}, "March 2026"},
        {"Europe/Berlin", test::local(2026, 10, 1, 0, 0), {2026, 10, 1}, {2026, 11, 1}, "October 2026"},
    };
    for (const auto& c : cases) {
        test::ScopedZone zone(c.zone);
        // The table's values were built before the zone was set, so the date and time are rebuilt
        // here as local time in the row's zone.
        const QDateTime now = QDateTime(c.now.date(), c.now.time(), Qt::LocalTime);
        const MonthWindow w = monthWindow(now);
        EXPECT_EQ(w.start, QDateTime(c.start, QTime(0, 0), Qt::LocalTime)) << c.label;
        EXPECT_EQ(w.end, QDateTime(c.end, QTime(0, 0), Qt::LocalTime)) << c.label;
        EXPECT_EQ(w.label, c.label);
    }
}

TEST(ReportFigures, ContentFiguresOfAnEmptyDocumentAreZero)
{
    const QDateTime now = test::local(2026, 12, 13, 15, 30);
    const ReportContentFigures f = reportContentFigures(AppData{}, ReportRange::Months12, now);
    EXPECT_EQ(f.thisMonth, (Totals{0, 0}));
    EXPECT_EQ(f.avgSpend, 0);
    EXPECT_EQ(f.avgSave, 0);
    // The history holds one entry per bucket even when every bucket is empty.
    ASSERT_EQ(f.history.size(), 12);
    for (const HistoryEntry& e : f.history) {
        EXPECT_EQ(e.income, 0);
        EXPECT_EQ(e.expenses, 0);
    }
    EXPECT_TRUE(f.categories.isEmpty());
    EXPECT_EQ(f.yoy, (YearOverYear{0, 0, 0}));
    EXPECT_EQ(changeText(f.yoy.change), "+0%");
    EXPECT_EQ(historyTitle(f.range), "Income vs spending \u2014 12 months");
}

TEST(ReportFigures, ContentFiguresLeaveTransfersOutAndFollowTheRange)
{
    test::ScopedLocale us;
    const QDateTime now = test::local(2026, 12, 13, 15, 30);
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    // EUR 50 counts as 100, so December's spending is 200 + 100 = 300. The transfer of 5000 counts
    // as neither income nor spending.
    data.transactions = {
        test::income(1000, test::local(2026, 12, 1)),
        test::expense(200, test::local(2026, 12, 2), "Groceries"),
        test::expense(50, test::local(2026, 12, 12), "Dining", "EUR"), // 100 at the rate
        test::tx(TxType::Transfer, 5000, test::local(2026, 12, 3)),
        test::expense(900, test::local(2026, 11, 10), "Rent"),
        test::expense(30, test::local(2026, 6, 10), "Dining"),
    };
    const ReportContentFigures year = reportContentFigures(data, ReportRange::Months12, now);
    EXPECT_EQ(year.thisMonth, (Totals{1000, 300}));
    // Spending months: December 300, November 900 (June is outside the six): mean 600.
    EXPECT_DOUBLE_EQ(year.avgSpend, 600);
    // Only December has income, so the average saving is 1000 less the average spend of 600.
    EXPECT_DOUBLE_EQ(year.avgSave, 1000 - 600);
    ASSERT_EQ(year.history.size(), 12);
    // The last history entry is the current month, keyed by its first day.
    EXPECT_EQ(year.history.back(), (HistoryEntry{dates::startOfMonth(now), 1000, 300}));
    // Categories are sorted by their total in the range, highest first: Rent 900, Groceries 200,
    // Dining 100 + 30 = 130.
    ASSERT_EQ(year.categories.size(), 3);
    EXPECT_EQ(year.categories[0].key, "Rent");
    EXPECT_EQ(year.categories[1].key, "Groceries");
    EXPECT_EQ(year.categories[2].key, "Dining");
    // Each category holds one amount per bucket, so twelve for 12 months.
    EXPECT_EQ(year.categories[2].value.size(), 12);
    EXPECT_EQ(year.month.label, "December 2026");

    // Over 7 days (7 to 13 December) only the Dining charge of the 12th falls inside, and the
    // buckets are days.
    const ReportContentFigures week = reportContentFigures(data, ReportRange::Days7, now);
    EXPECT_EQ(week.unit, CalendarUnit::Day);
    ASSERT_EQ(week.history.size(), 7);
    ASSERT_EQ(week.categories.size(), 1);
    EXPECT_EQ(week.categories[0].key, "Dining");
    EXPECT_EQ(week.thisMonth, year.thisMonth); // the tiles do not depend on the range
    EXPECT_EQ(week.yoy, year.yoy);

    // The newest day, 13 December, has nothing recorded.
    EXPECT_EQ(historyDescription({week.history.back()}, week.unit, "$"), "Dec 13: income $0.00, spending $0.00");
    // Shows Dining's total of 130 and its largest bucket, December's converted 100, named by its
    // month.
    EXPECT_EQ(categoryDescription(year.categories.mid(2), year.unit, "$"),
              "Dining: $130.00, highest $100.00 in Dec 2026");
    EXPECT_EQ(categoryDescription({}, year.unit, "$"), "No spending in this period");

    // Saving less than spending shows a negative average.
    data.transactions.removeFirst();
    // With the income removed, the average saving is 0 - 600.
    EXPECT_DOUBLE_EQ(reportContentFigures(data, ReportRange::Months12, now).avgSave, -600);
}

TEST(ReportFigures, MonthLabelPromptAndFileNames)
{
    const QDateTime now = test::local(2026, 12, 13, 15, 30);
    EXPECT_EQ(monthLabel(now) + " Report", "December 2026 Report");
    EXPECT_EQ(monthlyReportPrompt("December 2026", "SNAP"),
              "Write my monthly financial report for December 2026. Cover: where money went, wins, concerns, "
              "budget performance, debts, and 3 concrete actions for next month. Use markdown with short "
              "sections.\n\nSNAP");
    // The file name carries now's date.
    EXPECT_EQ(pdfFileName(now), "Quorb-Report-2026-12-13.pdf");
    // A chosen path without an extension gets .pdf, and any other extension is replaced. An
    // existing .PDF is kept in whatever case it has. A dot in a folder name is not taken for an
    // extension.
    const struct
    {
        const char* chosen;
        const char* saved;
    } names[] = {
        {"/tmp/summary", "/tmp/summary.pdf"},
        {"/tmp/summary.png", "/tmp/summary.pdf"},
        {"/tmp/Summary.PDF", "/tmp/Summary.PDF"},
        {"/tmp/a.b/report", "/tmp/a.b/report.pdf"},
    };
    for (const auto& n : names)
        EXPECT_EQ(withPdfExtension(n.chosen), n.saved);
}

} // namespace
