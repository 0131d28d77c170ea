#include "CommandLine.h"
#include "JsonRead.h"
#include "McpTestSupport.h"
#include "McpTime.h"
#include "Money.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

Instant utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

TEST(McpReading, ConventionsTakeDefaultsForWrongTypes)
{
    const QJsonObject object = json(R"({"s":"text","n":2.5,"t":true,"f":false,"o":{},"a":[{},{}],"mixed":[{},1],
                                         "nul":null,"str":"12"})");
    EXPECT_EQ(stringValue(object, u"s"), QStringLiteral("text"));
    EXPECT_EQ(stringValue(object, u"n", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(numberValue(object, u"n"), 2.5);
    EXPECT_EQ(numberValue(object, u"t"), 1.0);
    EXPECT_EQ(numberValue(object, u"f", 7), 0.0);
    EXPECT_EQ(numberValue(object, u"str", 7), 7.0);
    EXPECT_EQ(numberValue(object, u"nul", 7), 7.0);
    EXPECT_EQ(boolValue(object, u"t"), std::optional<bool>(true));
    EXPECT_EQ(boolValue(object, u"n"), std::nullopt);
    EXPECT_TRUE(objectValue(object, u"o").has_value());
    EXPECT_FALSE(objectValue(object, u"a").has_value());
    EXPECT_EQ(listOfObjects(object, u"a")->size(), 2);
    // One element that is not an object makes the whole list absent.
    EXPECT_FALSE(listOfObjects(object, u"mixed").has_value());
    EXPECT_FALSE(listOfObjects(object, u"missing").has_value());
}

TEST(McpReading, MoneyIsFormattedLikePrintfWhateverTheLocale)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {12.5, "12.50"},
        {-50, "-50.00"},
        {-0.001, "-0.00"},
        {1234567.891, "1234567.89"},
        {0.125, "0.12"},
        {2.675, "2.67"},
        {1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money2(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(McpReading, WholePartTruncatesAndClamps)
{
    EXPECT_EQ(wholePart(2.9), 2);
    EXPECT_EQ(wholePart(-2.9), -2);
    EXPECT_EQ(wholePart(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(wholePart(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(McpDates, ParseDateAcceptsInternetDateTimeAndBareDays)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const struct
    {
        const char* text;
        std::optional<Instant> expected;
    } cases[] = {
        {"2025-03-14T12:30:00Z", utc(2025, 3, 14, 12, 30)},
        // A signed offset of plus two hours is the moment two hours earlier in UTC.
        {"2025-03-14T12:30:00+02:00", utc(2025, 3, 14, 10, 30)},
        {"2025-03-14T12:30:00-05:30", utc(2025, 3, 14, 18, 0)},
        // A bare day is local midnight (Berlin is UTC+1 in March before the switch).
        {"2025-03-14", utc(2025, 3, 13, 23, 0)},
        {"2025-07-01", utc(2025, 6, 30, 22, 0)},
        {"2025-03-14T12:30:00.123Z", std::nullopt},
        {"2025-03-14 12:30:00Z", std::nullopt},
        {"2025-02-30", std::nullopt},
        {"2025-3-14", std::nullopt},
        {"2025-03-14T25:00:00Z", std::nullopt},
        {"2025-03-14T12:30:00+0200", std::nullopt},
        {"", std::nullopt},
        {"not a date", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDate(QString::fromLatin1(c.text), berlin), c.expected) << c.text;
    }
}

TEST(McpDates, WrittenInstantsAreUtcWholeSeconds)
{
    const QDateTime instant = QDateTime(QDate(2025, 3, 14), QTime(13, 5, 9, 987), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(formatIsoInstant(instant), QStringLiteral("2025-03-14T12:05:09Z"));
}

TEST(McpDates, MonthBoundsFollowTheLocalCalendar)
{
    // 31 March, 23:30 in New York is already April in UTC; the month is still March there.
    const QTimeZone newYork("America/New_York");
    const auto [start, end] =
        monthBounds(TimeContext::fixed(QDateTime::fromMSecsSinceEpoch(utc(2025, 4, 1, 3, 30), Qt::UTC), newYork));
    EXPECT_EQ(start, utc(2025, 3, 1, 5, 0)); // EST
    EXPECT_EQ(end, utc(2025, 4, 1, 4, 0));   // EDT
}

TEST(McpDates, DaysAgoKeepsTheLocalTimeOfDayAcrossDaylightSaving)
{
    const QTimeZone berlin("Europe/Berlin");
    // 1 April 12:00 CEST minus 7 days is 25 March 12:00 CET.
    const TimeContext time = TimeContext::fixed(QDateTime::fromMSecsSinceEpoch(utc(2025, 4, 1, 10), Qt::UTC), berlin);
    EXPECT_EQ(daysAgo(time, 7), utc(2025, 3, 25, 11));
    EXPECT_EQ(daysAgo(time, std::numeric_limits<std::int64_t>::max()), std::numeric_limits<Instant>::min());
}

TEST(McpMoney, BaseCurrencyAndRates)
{
    EXPECT_EQ(baseCurrency(json(R"({})")), QStringLiteral("USD"));
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":5}})")), QStringLiteral("USD"));
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":""}})")), QString());
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":"EUR"}})")), QStringLiteral("EUR"));
    const auto rates = fxRates(json(R"({"fxRates":{"EUR":1.1,"BAD":"x"}})"));
    EXPECT_EQ(rates.value(QStringLiteral("EUR")), 1.1);
    EXPECT_EQ(rates.value(QStringLiteral("BAD"), -1), 0.0);
}

TEST(McpMoney, ConversionRule)
{
    const QJsonObject data =
        json(R"({"settings":{"baseCurrency":"USD"},"fxRates":{"AAA":2,"BBB":4,"HALF":0.5,"STR":"x","USD":3}})");
    const struct
    {
        double amount;
        const char* from;
        const char* to;
        double expected;
    } cases[] = {
        {10, "AAA", "BBB", 5},                                         // neither is the base: 10 x 2 / 4
        {10, "HALF", "NONE", 5},                                       // a target without a rate counts at 1
        {10, "STR", "AAA", 0},                                         // a rate that is not a number is 0
        {10, "AAA", "STR", 10},                                        // into a zero rate: unchanged
        {10, "USD", "AAA", 5},                                         // the base counts at 1 whatever fxRates says
        {10, "AAA", "AAA", 10},  {10, "", "", 10}, {10, "", "AAA", 5}, // the empty code has no rate
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(convert(c.amount, QString::fromLatin1(c.from), QString::fromLatin1(c.to), data), c.expected)
            << c.from << "->" << c.to;
    }
}

TEST(McpMoney, AccountBalance)
{
    const QJsonObject data = json(R"({"fxRates":{"EUR":2},"transactions":[
        {"type":"Income","amount":100,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":30,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":10,"currency":"EUR","accountID":"A"},
        {"type":"Transfer","amount":50,"currency":"USD","accountID":"A","transferAccountID":"A"},
        {"type":"Transfer","amount":25,"currency":"USD","accountID":"B","transferAccountID":"A"},
        {"type":"income","amount":1000,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":7,"currency":"USD"}]})");
    EXPECT_DOUBLE_EQ(accountBalance(json(R"({"id":"A","currency":"USD","openingBalance":5})"), data),
                     5 + 100 - 30 - 20 + 25);
    // A transaction without accountID matches an account whose id is missing.
    EXPECT_DOUBLE_EQ(accountBalance(json(R"({"currency":"USD"})"), data), -7);
    // One element that is not an object empties the whole list.
    const QJsonObject broken = json(R"({"transactions":[{"type":"Income","amount":5,"accountID":"A"},"x"]})");
    EXPECT_DOUBLE_EQ(accountBalance(json(R"({"id":"A","openingBalance":3})"), broken), 3);
}

TEST(McpCommandLine, Options)
{
    const std::optional<QString> env = QStringLiteral("env-token");
    const struct
    {
        QStringList args;
        std::optional<quint16> port;
        std::optional<QString> token;
        bool readOnly;
    } cases[] = {
        {{}, std::nullopt, env, false},
        {{"--http"}, 8765, env, false},
        {{"--http", "9000"}, 9000, env, false},
        {{"--http", "+81"}, 81, env, false},
        {{"--http", "0"}, 0, env, false},
        {{"--http", "abc"}, 8765, env, false},
        {{"--http", "--read-only"}, 8765, env, true},
        {{"--http", "70000"}, 8765, env, false},
        {{"--http", "-1"}, 8765, env, false},
        {{"--http", "+000000000000081"}, 81, env, false},
        {{"--http", "000000000000065536"}, 8765, env, false},
        {{"--http", "99999999999999999999", "--read-only"}, 8765, env, true},
        {{"--token"}, std::nullopt, env, false},
        {{"--token", "--read-only"}, std::nullopt, QStringLiteral("--read-only"), false},
        {{"--token", ""}, std::nullopt, QString(""), false},
        {{"--token", "a", "--token", "b", "--http", "1", "--http", "2"}, 2, QStringLiteral("b"), false},
        {{"--READ-ONLY", "whatever", "--read-only"}, std::nullopt, env, true},
    };
    for (const auto& c : cases) {
        const ServerOptions options = parseCommandLine(c.args, env);
        EXPECT_EQ(options.httpPort, c.port) << c.args.join(u' ').toStdString();
        EXPECT_EQ(options.token, c.token) << c.args.join(u' ').toStdString();
        EXPECT_EQ(options.readOnly, c.readOnly) << c.args.join(u' ').toStdString();
    }
    EXPECT_EQ(parseCommandLine({}, std::nullopt).token, std::nullopt);
}
