#include "core/imports/CsvDate.h"

#include "Printers.h"
#include "ScopedZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using kv::CSV::parseDate;

namespace {

struct DateCase
{
    const char* text;
    QDateTime expected; // invalid when no date is expected
};

QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

class ParseDateTable : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ParseDateTable, ReadsEachForm)
{
    const DateCase& c = GetParam();
    const auto got = parseDate(QString::fromUtf8(c.text));
    if (!c.expected.isValid()) {
        EXPECT_FALSE(got.has_value()) << c.text << " -> " << got->toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text << " -> " << got->toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseDateTable,
    ::testing::Values(DateCase{"2024-03-05", local(2024, 3, 5)},
                      // month first when both numbers could be a month
                      DateCase{"03/05/2024", local(2024, 3, 5)}, DateCase{"03/04/2024", local(2024, 3, 4)},
                      DateCase{"13/04/2024", local(2024, 4, 13)}, DateCase{"31/12/2024", local(2024, 12, 31)},
                      DateCase{"3/5/2024", local(2024, 3, 5)}, DateCase{"2024/12/31", local(2024, 12, 31)},
                      DateCase{"31.12.2024", local(2024, 12, 31)}, DateCase{"Mar 5, 2024", local(2024, 3, 5)},
                      DateCase{"5 Mar 2024", local(2024, 3, 5)}, DateCase{"03-05-2024", local(2024, 3, 5)},
                      DateCase{"2024-03-05T10:20:30", local(2024, 3, 5, 10, 20, 30)},
                      DateCase{"45292", local(2024, 1, 1)}, DateCase{"45292.5", local(2024, 1, 1, 12)},
                      DateCase{"45292.25", local(2024, 1, 1, 6)}, DateCase{"25000.5", local(1968, 6, 11, 12)},
                      DateCase{"79999", local(2119, 1, 10)},
                      // no date
                      DateCase{"25000", {}}, DateCase{"80000", {}}, DateCase{"12", {}}, DateCase{"", {}},
                      DateCase{"2024-03-05T10:00:00Z", {}}, DateCase{" 45292", {}}, DateCase{"45292 ", {}},
                      DateCase{"0x1p15", {}}, DateCase{"inf", {}}, DateCase{"nan", {}}, DateCase{"1e999", {}},
                      DateCase{"2024-02-30", {}}, DateCase{"hello", {}}, DateCase{"2024-13-01", {}}));

// A zone with a clock change between 1899 and the date must not move a serial day off its
// calendar day: the whole days are calendar days, the fraction counts from local midnight.
TEST(ParseDate, SerialDayKeepsItsCalendarDayInAZoneWithClockChanges)
{
    const kv::test::ScopedZone berlin("Europe/Berlin");
    QTimeZone::systemTimeZone();                            // re-read the zone
    const auto summer = parseDate(QStringLiteral("45474")); // 2024-07-01
    const auto winter = parseDate(QStringLiteral("45292.75"));
    ASSERT_TRUE(summer && winter);
    const int summerOffset = summer->toLocalTime().offsetFromUtc();
    const QDateTime summerUtc = summer->toUTC();
    const QDateTime winterUtc = winter->toUTC();
    EXPECT_EQ(summerOffset, 7200); // the zone really applied
    EXPECT_EQ(summerUtc, QDateTime(QDate(2024, 6, 30), QTime(22, 0), Qt::UTC));
    EXPECT_EQ(winterUtc, QDateTime(QDate(2024, 1, 1), QTime(17, 0), Qt::UTC));
}

// The data file holds instants of the years 1 to 9999 (UTC). A date outside them could not be
// saved, and one such transaction would make every later save of the document fail, so it is no
// date. The zones put a local day just past either edge.
TEST(ParseDate, OnlyDatesTheDataFileCanHold)
{
    struct
    {
        const char* zone;
        const char* text;
        bool read;
    } cases[] = {
        {"UTC", "03/5/-0244", false}, // a negative year, found by fuzzing
        {"UTC", "31.12.-0001", false},
        {"UTC", "0001-01-01", true},
        {"Asia/Tokyo", "0001-01-01", false}, // local midnight is still year 0 in UTC
        {"Asia/Tokyo", "01/01/0001", false},
        {"Asia/Tokyo", "0001-01-02", true},
        {"America/Sao_Paulo", "9999-12-31", true},
        {"America/Sao_Paulo", "9999-12-31T23:00:00", false}, // already year 10000 in UTC
        {"America/Sao_Paulo", "9999-12-31T20:59:59", true},
    };
    for (const auto& c : cases) {
        kv::test::ScopedZone zone(c.zone);
        const auto got = parseDate(QString::fromLatin1(c.text));
        EXPECT_EQ(got.has_value(), c.read)
            << c.zone << " " << c.text << " -> " << (got ? got->toString(Qt::ISODate).toStdString() : "none");
        if (got) {
            const int year = got->toUTC().date().year();
            EXPECT_TRUE(year >= 1 && year <= 9999) << c.zone << " " << c.text;
        }
    }
}

TEST(ParseDate, DecimalSyntax)
{
    using kv::CSV::isDecimalNumber;
    for (const char* yes : {"1", "-1", "+1.5", "1.", ".5", "1e3", "1.5E-2", "0012"})
        EXPECT_TRUE(isDecimalNumber(QString::fromLatin1(yes))) << yes;
    for (const char* no :
         {"", ".", "-", "1e", "1.2.3", " 1", "1 ", "1,0", "(12.00)", "12 USD", "0x10", "inf", "NaN", "1e+", "--1"})
        EXPECT_FALSE(isDecimalNumber(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(kv::CSV::parseDecimal(QStringLiteral("1e400")).has_value());
}

} // namespace
