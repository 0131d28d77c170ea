// The shared chart style's figures: round value marks and date marks on bucket starts.
#include "ScopedZone.h"

#include "gui/widgets/ChartStyle.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kv;

// Each row maps an input range low..high to the expected axis. For example, 0..7 becomes 0..8 in
// steps of 2, marks 0, 2, 4, 6 and 8, with no decimals.
TEST(ChartStyle, ValueMarksAreRoundDistinctAndCoverTheValues)
{
    const struct
    {
        double low, high;
        double min, max, step;
        int decimals;
    } cases[] = {
        {0, 0, 0, 100, 20, 0},            // nothing to show: whole units, never "0 0 0 1 1 1"
        {0, 1, 0, 1, 0.2, 1},             //
        {0, 0.4, 0, 0.4, 0.1, 1},         //
        {0, 7, 0, 8, 2, 0},               //
        {0, 2400, 0, 2500, 500, 0},       //
        {0, 2e9, 0, 2e9, 5e8, 0},         //
        {-45000, 0, -50000, 0, 10000, 0}, //
        {-300, 1200, -500, 1500, 500, 0}, //
        {5, 5, 0, 5, 1, 0},               // one value: from zero up to it
        {-5, -5, -5, 0, 1, 0},            //
    };
    for (const auto& c : cases) {
        const chartstyle::ValueTicks t = chartstyle::valueTicks(c.low, c.high);
        // Each message carries the row's range, so a failure names the row that caused it.
        EXPECT_DOUBLE_EQ(t.min, c.min) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(t.max, c.max) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(t.step, c.step) << c.low << ".." << c.high;
        EXPECT_EQ(t.decimals, c.decimals) << c.low << ".." << c.high;
        EXPECT_LE(t.count, 6);
        // The count must equal the steps plus one. For -300..1200 the axis is -500..1500 in steps
        // of 500: 2000/500 + 1 gives 5 marks, within the limit of 6.
        EXPECT_EQ(t.count, int(std::lround((t.max - t.min) / t.step)) + 1);
    }
}

TEST(ChartStyle, AmountLabelsAreGroupedByThousands)
{
    // Thousands grouping follows the locale, so US English is pinned for this test.
    const test::ScopedLocale usEnglish;
    EXPECT_EQ(chartstyle::amountLabel(2e9, 0), QStringLiteral("2,000,000,000"));
    EXPECT_EQ(chartstyle::amountLabel(-50000, 0), QStringLiteral("-50,000"));
    EXPECT_EQ(chartstyle::amountLabel(0.5, 1), QStringLiteral("0.5"));
    // Rounded to no decimals, -0.0001 must show as "0", never as "-0".
    EXPECT_EQ(chartstyle::amountLabel(-0.0001, 0), QStringLiteral("0"));
}

TEST(ChartStyle, DateMarksSitOnBucketStartsAtARegularStep)
{
    const test::ScopedLocale usEnglish;
    QList<QDateTime> months;
    for (int i = 0; i < 12; ++i)
        months << QDateTime(QDate(2026, 1, 1).addMonths(i), QTime(0, 0), Qt::UTC);
    const QList<chartstyle::DateTick> every = chartstyle::dateTicks(months, chartstyle::DateUnit::Month, 1);
    ASSERT_EQ(every.size(), 12);
    EXPECT_EQ(every.at(1).label, QStringLiteral("Feb '26"));
    // A mark's position is its bucket start in milliseconds since the epoch, as a qreal.
    EXPECT_EQ(every.at(1).at, qreal(months.at(1).toMSecsSinceEpoch()));
    const QList<chartstyle::DateTick> third = chartstyle::dateTicks(months, chartstyle::DateUnit::Month, 3);
    // A step of 3 keeps every third of the 12 month starts, namely Jan, Apr, Jul and Oct, so the
    // second mark is Apr.
    ASSERT_EQ(third.size(), 4);
    EXPECT_EQ(third.at(1).label, QStringLiteral("Apr '26"));
    EXPECT_EQ(chartstyle::dateTicks({QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC)}, chartstyle::DateUnit::Day, 1)
                  .first()
                  .label,
              QStringLiteral("Mar 5"));

    // The step grows from 1 to 2 when the count doubles from 12 to 24 at 840, or when 12 marks get
    // 300 instead of 840. One mark, or a second argument of 0, still gives 1, so the step is never
    // zero.
    EXPECT_EQ(chartstyle::dateStep(12, 840, 52), 1);
    EXPECT_EQ(chartstyle::dateStep(24, 840, 52), 2);
    EXPECT_EQ(chartstyle::dateStep(12, 300, 52), 2);
    EXPECT_EQ(chartstyle::dateStep(1, 300, 52), 1);
    EXPECT_EQ(chartstyle::dateStep(12, 0, 52), 1);
}
