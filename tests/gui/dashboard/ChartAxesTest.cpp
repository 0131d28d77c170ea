// The income chart's amounts with nothing to show and with large sums.
#include "ChartLabels.h"
#include "ChildByName.h"
#include "DashboardFixture.h"
#include "gui/dashboard/DashboardPage.h"
#include "gui/dashboard/IncomeCard.h"

#include <QChartView>
#include <QRegularExpression>
#include <QSet>

using namespace kv;
using namespace kv::test;

// For each income, the chart's amount labels must all differ, include the listed label, end at 0,
// and never hold four digits in a row. The "8" case says an income of 7 is labelled 8. The largest
// case says 2,400,000 is labelled 2,500,000, with separators.
TEST_F(DashboardTest, IncomeChartAmountsNeverRepeatALabel)
{
    const struct
    {
        double income;
        const char* shown; // one label the axis must read
    } cases[] = {{0, "0"}, {0.4, "0.4"}, {7, "8"}, {2'400'000, "2,500,000"}};
    for (const auto& c : cases) {
        setData([&](AppData& d) {
            d.transactions.clear();
            if (c.income > 0)
                d.transactions.append(makeTx(QStringLiteral("Employer"), c.income, TxType::Income, utc(2026, 3, 2)));
        });
        auto view = makeView();
        // Reads the chart's left-hand labels at a width of 480 pixels.
        const QStringList amounts = chartLabels(test::child<QChartView>(view, "incomeChart"), 480).leftTexts();
        ASSERT_GE(amounts.size(), 2) << c.income;
        EXPECT_EQ(QSet<QString>(amounts.cbegin(), amounts.cend()).size(), amounts.size())
            << amounts.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(amounts.contains(QString::fromLatin1(c.shown))) << amounts.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(amounts.last().toDouble(), 0.0) << amounts.join(QLatin1Char(' ')).toStdString();
        // Four digits in a row would mean a large amount was printed without group separators.
        for (const QString& label : amounts)
            EXPECT_FALSE(label.contains(QRegularExpression(QStringLiteral("\\d{4}")))) << label.toStdString();
    }
}
