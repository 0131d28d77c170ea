// What the report charts' axes read: dates marked on the starts of their months, amounts that
// never repeat a label, also with nothing to show.
#include "ChartLabels.h"
#include "ChildByName.h"
#include "ReportsFixture.h"
#include "gui/reports/ReportContentView.h"
#include "gui/reports/ReportsPage.h"
#include "gui/reports/TrendCharts.h"
#include "gui/widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QRegularExpression>
#include <QSet>

using namespace kv;
using namespace kv::test;

namespace {

// One range the picker offers: the segment pressed, how many monthly points the history chart then
// holds, and the widest label step allowed at 900 pixels.
struct MonthRange
{
    int segment;
    int months;
    int widestStep; // at the wide window, a label on at least every n-th month start
};

// ReportsTest's clock, store and save dialog, run once for each MonthRange.
class ReportDateMarks : public ReportsTest, public ::testing::WithParamInterface<MonthRange>
{
};

} // namespace

// Every label sits under the point of the month it names, on a month start, labels come at a
// regular step from the first month, and none is cut short; the wide window labels every month of
// a year.
TEST_P(ReportDateMarks, SitOnMonthStartsAndNameTheirOwnMonth)
{
    const MonthRange range = GetParam();
    // Two entries in February and March 2026 give the Income line values; the assert below still
    // expects exactly one point per month of the chosen range.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions.append(makeTx(TxType::Income, 2400, utc(2026, 3, 14)));
        d.transactions.append(makeTx(TxType::Expense, 830, utc(2026, 2, 3)));
    });
    ReportsPage view(*store, figures);
    test::child<SegmentedControl>(view, "reportsRange")->segment(range.segment)->click();
    HistoryChartCard* card = test::child<HistoryChartCard>(view, "reportHistoryCard");
    const QList<QPointF> points = test::linePoints(card->chart(), "Income");
    ASSERT_EQ(points.size(), range.months);

    // The same chart is read at three widths, so the label step may grow as the chart narrows.
    for (const int width : {900, 560, 380}) {
        const ChartLabels labels = chartLabels(test::child<QChartView>(card, "reportHistoryChart"), width);
        ASSERT_GE(labels.bottom.size(), 2) << "at " << width;
        QStringList months;
        for (const QPointF& p : points)
            months << QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(p.x()), Qt::UTC),
                                         QStringLiteral("MMM ''yy"));
        // The step is where the second label falls among the point months, taking the first label
        // as the first month: labels "Jan '26" and "Mar '26" over months from January give step 2.
        const int step = int(months.indexOf(labels.bottom.at(1).text));
        ASSERT_GE(step, 1) << labels.bottomTexts().join(QLatin1Char(' ')).toStdString();
        if (width == 900) {
            EXPECT_LE(step, range.widestStep);
        }
        QStringList expected;
        // Walks every step-th point from the first and stops once there are as many expected
        // labels as drawn ones. Each point must be the first of its month, and its label's centre
        // must be within 2 pixels of the point's x.
        for (int i = 0; i < points.size() && expected.size() < labels.bottom.size(); i += step) {
            const QDateTime month = QDateTime::fromMSecsSinceEpoch(qint64(points.at(i).x()), Qt::UTC);
            EXPECT_EQ(month.date().day(), 1);
            expected << QLocale().toString(month, QStringLiteral("MMM ''yy"));
            const qreal x =
                test::child<QChartView>(card, "reportHistoryChart")->chart()->mapToPosition(points.at(i)).x();
            EXPECT_NEAR(labels.bottom.at(expected.size() - 1).centre.x(), x, 2.0)
                << expected.last().toStdString() << " is not under its month's point at " << width;
        }
        // Comparing the whole list catches a label that is cut short, missing or extra.
        EXPECT_EQ(labels.bottomTexts(), expected) << "at " << width;
    }
}

// Three months and twelve months must label every month at 900 pixels; twenty-four months may
// label every second month there.
INSTANTIATE_TEST_SUITE_P(Ranges, ReportDateMarks,
                         ::testing::Values(MonthRange{2, 3, 1}, MonthRange{4, 12, 1}, MonthRange{5, 24, 2}));

// With an empty store, both charts' amount labels must differ from one another, and the last one
// read is "0".
TEST_F(ReportsTest, WithNothingToShowTheAmountsReadDistinctRoundNumbers)
{
    ReportsPage view(*store, figures);
    for (QChartView* chart :
         {test::child<QChartView>(view, "reportHistoryChart"), test::child<QChartView>(view, "reportCategoryChart")}) {
        const QStringList amounts = chartLabels(chart, 700).leftTexts();
        ASSERT_GE(amounts.size(), 2) << chart->objectName().toStdString();
        EXPECT_EQ(QSet<QString>(amounts.cbegin(), amounts.cend()).size(), amounts.size())
            << amounts.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(amounts.last(), QStringLiteral("0"));
    }
}

// A single income of 2,400,000 should produce a "2,500,000" label. Under the fixture's US English
// locale, no label may hold four digits in a row, so every thousand is grouped.
TEST_F(ReportsTest, LargeAmountsAreGroupedByThousands)
{
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions.append(makeTx(TxType::Income, 2'400'000, utc(2026, 11, 14))); });
    ReportsPage view(*store, figures);
    const QStringList amounts = chartLabels(test::child<QChartView>(view, "reportHistoryChart"), 700).leftTexts();
    EXPECT_TRUE(amounts.contains(QStringLiteral("2,500,000"))) << amounts.join(QLatin1Char(' ')).toStdString();
    for (const QString& label : amounts)
        EXPECT_FALSE(label.contains(QRegularExpression(QStringLiteral("\\d{4}")))) << label.toStdString();
}
