/*
 * Unit tests for the helpers behind the MCP tools: lenient JSON field readers, two-decimal money
 * text, whole-number clamping, date parsing and local-calendar arithmetic, currency conversion,
 * account balances, streaming snapshot reading, and command-line parsing. Most cases are tables
 * run in a loop, with the input printed on failure. snapshotOf reads JSON text with every part
 * requested. Balance and conversion tests therefore run on the same DataSnapshot structure the
 * tools use.
 */
#include "CommandLine.h"
#include "JsonRead.h"
#include "McpTestSupport.h"
#include "McpTime.h"
#include "Money.h"
#include "Snapshot.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// Instants are milliseconds since the epoch; this helper turns a UTC wall-clock time into one so
// expectations can be written as UTC times.
Instant utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Each reader returns its default when the value has the wrong type, with two rules to note:
// Booleans read as the numbers 1 and 0, and a numeric string such as "12" is not converted.
// boolValue gives nullopt instead of a default.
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
    // A list of two objects is returned with both, while the non-array object under "o" is
    // accepted by objectValue but "a" is not.
    EXPECT_EQ(listOfObjects(object, u"a")->size(), 2);
    // One element that is not an object makes the whole list absent.
    EXPECT_FALSE(listOfObjects(object, u"mixed").has_value());
    EXPECT_FALSE(listOfObjects(object, u"missing").has_value());
}

// The expected texts use a point, no grouping and no exponent, as printf's "%.2f" does. 0.125 is
// exact in binary and ties to the even digit, giving 0.12; 2.675 is stored slightly below itself
// and gives 2.67; −0.001 keeps its sign as "-0.00".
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

// Truncation goes toward zero, and values beyond the int64 range clamp to its limits instead of
// overflowing.
TEST(McpReading, WholePartTruncatesAndClamps)
{
    EXPECT_EQ(wholePart(2.9), 2);
    EXPECT_EQ(wholePart(-2.9), -2);
    EXPECT_EQ(wholePart(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(wholePart(-1e300), std::numeric_limits<std::int64_t>::min());
}

// Accepted forms are whole-second times with Z or a ±HH:MM offset, and bare yyyy-MM-dd days, which
// mean midnight in the given zone. Fractions of a second, a space for T, impossible days, unpadded
// fields, hour 25, offsets without a colon and empty text all give nullopt. For example, 12:30 at
// −05:30 adds 5 h 30 min, giving 18:00 UTC.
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

// 13:05:09.987 in Berlin at UTC+1 is 12:05:09.987 UTC; the milliseconds are dropped, not rounded,
// otherwise the text would end in :10Z.
TEST(McpDates, WrittenInstantsAreUtcWholeSeconds)
{
    const QDateTime instant = QDateTime(QDate(2025, 3, 14), QTime(13, 5, 9, 987), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(formatIsoInstant(instant), QStringLiteral("2025-03-14T12:05:09Z"));
}

// The month's start and end are local midnights converted to UTC: 00:00 EST (UTC−5) is 05:00 UTC
// and 00:00 EDT (UTC−4) is 04:00 UTC, so this month spans one hour less than 31 whole days.
TEST(McpDates, MonthBoundsFollowTheLocalCalendar)
{
    // 31 March, 23:30 in New York is already April in UTC; the month is still March there.
    const QTimeZone newYork("America/New_York");
    const auto [start, end] =
        monthBounds(TimeContext::fixed(QDateTime::fromMSecsSinceEpoch(utc(2025, 4, 1, 3, 30), Qt::UTC), newYork));
    EXPECT_EQ(start, utc(2025, 3, 1, 5, 0)); // EST
    EXPECT_EQ(end, utc(2025, 4, 1, 4, 0));   // EDT
}

// The local clock time is kept instead of subtracting 7 × 24 hours: 10:00 UTC back to 11:00 UTC a
// week earlier is 167 hours, because one hour was skipped. A day count too large to compute
// saturates at the smallest Instant.
TEST(McpDates, DaysAgoKeepsTheLocalTimeOfDayAcrossDaylightSaving)
{
    const QTimeZone berlin("Europe/Berlin");
    // 1 April 12:00 CEST minus 7 days is 25 March 12:00 CET.
    const TimeContext time = TimeContext::fixed(QDateTime::fromMSecsSinceEpoch(utc(2025, 4, 1, 10), Qt::UTC), berlin);
    EXPECT_EQ(daysAgo(time, 7), utc(2025, 3, 25, 11));
    EXPECT_EQ(daysAgo(time, std::numeric_limits<std::int64_t>::max()), std::numeric_limits<Instant>::min());
}

namespace {

// Setting every bit of parts asks for all parts. A failed read prints its error and returns an
// empty snapshot, so later checks fail instead of crashing.
DataSnapshot snapshotOf(const char* text)
{
    SnapshotRequest request;
    request.parts = ~0u;
    const Result<DataSnapshot> snapshot = readSnapshot(QByteArray(text), request);
    EXPECT_TRUE(snapshot.ok()) << snapshot.error().toStdString();
    return snapshot.ok() ? snapshot.value() : DataSnapshot();
}

} // namespace

// The default of USD applies only when settings or baseCurrency is missing or not a string; an
// empty string is kept as empty. The streaming reader must give the same result, including when
// settings is an array.
TEST(McpMoney, BaseCurrencyAndRates)
{
    EXPECT_EQ(baseCurrency(json(R"({})")), QStringLiteral("USD"));
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":5}})")), QStringLiteral("USD"));
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":""}})")), QString());
    EXPECT_EQ(baseCurrency(json(R"({"settings":{"baseCurrency":"EUR"}})")), QStringLiteral("EUR"));
    // The streaming reader follows the same rule.
    for (const char* text : {R"({})", R"({"settings":{"baseCurrency":5}})", R"({"settings":{"baseCurrency":""}})",
                             R"({"settings":{"baseCurrency":"EUR"}})", R"({"settings":[{"baseCurrency":"EUR"}]})"}) {
        EXPECT_EQ(snapshotOf(text).baseCurrency, baseCurrency(json(text))) << text;
    }
    // A rate is a number: 0 is kept (it converts to 0); text or a Boolean cannot be used and is
    // left out alone, named, as the application leaves it out.
    const DataSnapshot snapshot = snapshotOf(R"({"fxRates":{"EUR":1.1,"BAD":"x","ONE":true,"NIL":0}})");
    const auto& rates = snapshot.fxRates;
    EXPECT_EQ(rates.value(QStringLiteral("EUR")), 1.1);
    EXPECT_EQ(rates.value(QStringLiteral("NIL"), -1), 0.0);
    EXPECT_FALSE(rates.contains(QStringLiteral("BAD")));
    EXPECT_FALSE(rates.contains(QStringLiteral("ONE")));
    // leftOut counts the unusable rates and names them in the order they appear in the file.
    EXPECT_EQ(snapshot.leftOut.rates, 2);
    EXPECT_EQ(snapshot.leftOut.rateCodes, (QStringList{QStringLiteral("BAD"), QStringLiteral("ONE")}));
}

// Conversion is amount × rate(from) ÷ rate(to). The base currency, codes without a rate and
// non-numeric rates count as 1; a source rate of 0 gives 0, and a target rate of 0 leaves the
// amount unchanged instead of dividing by zero.
TEST(McpMoney, ConversionRule)
{
    const Converter converter(
        snapshotOf(R"({"settings":{"baseCurrency":"USD"},"fxRates":{"AAA":2,"BBB":4,"HALF":0.5,"NIL":0,"STR":"x",
                      "USD":3}})"));
    const struct
    {
        double amount;
        const char* from;
        const char* to;
        double expected;
    } cases[] = {
        {10, "AAA", "BBB", 5},                           // neither is the base: 10 x 2 / 4
        {10, "HALF", "NONE", 5},                         // a target without a rate counts at 1
        {10, "NIL", "AAA", 0},                           // from a rate of 0: 0
        {10, "AAA", "NIL", 10},                          // into a rate of 0: unchanged
        {10, "STR", "AAA", 5},   {10, "AAA", "STR", 20}, // text is no rate: it counts at 1
        {10, "USD", "AAA", 5},                           // the base counts at 1 whatever fxRates says
        {10, "AAA", "AAA", 10},  {10, "", "", 10},       {10, "", "AAA", 5}, // the empty code has no rate
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(converter.convert(c.amount, QString::fromLatin1(c.from), QString::fromLatin1(c.to)),
                         c.expected)
            << c.from << "->" << c.to;
    }
}

// Each balance is in its account's currency, in account order. For A: opening 5, plus income 100,
// minus expense 30, minus the EUR 10 at rate 2 (20 USD), plus 25 transferred in from B, gives 80.
// The A-to-A transfer adds nothing, and the lower-case "income" is not a recognised type.
TEST(McpMoney, AccountBalance)
{
    const DataSnapshot data = snapshotOf(R"({"fxRates":{"EUR":2},"accounts":[
        {"id":"A","currency":"USD","openingBalance":5},{"currency":"USD"},{"id":"A","currency":"EUR"},
        {"id":"Z","currency":"USD","openingBalance":true}],
        "transactions":[
        {"type":"Income","amount":100,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":30,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":10,"currency":"EUR","accountID":"A"},
        {"type":"Transfer","amount":50,"currency":"USD","accountID":"A","transferAccountID":"A"},
        {"type":"Transfer","amount":25,"currency":"USD","accountID":"B","transferAccountID":"A"},
        {"type":"income","amount":1000,"currency":"USD","accountID":"A"},
        {"type":"Expense","amount":7,"currency":"USD"}]})");
    const std::vector<double> balances = accountBalances(data, Converter(data));
    ASSERT_EQ(balances.size(), 4u);
    EXPECT_DOUBLE_EQ(balances[0], 5 + 100 - 30 - 20 + 25);
    // A transaction without accountID matches an account whose id is missing.
    EXPECT_DOUBLE_EQ(balances[1], -7);
    // A repeated id: the first wallet keeps it, as in the application, which gives the later one an
    // id of its own; so no transaction counts twice towards the net worth.
    EXPECT_DOUBLE_EQ(balances[2], 0);
    // An openingBalance of true reads as 1, as the number readers treat Booleans everywhere.
    EXPECT_DOUBLE_EQ(balances[3], 1);
    // One element that is not an object empties the whole list.
    const DataSnapshot broken = snapshotOf(
        R"({"accounts":[{"id":"A","openingBalance":3}],"transactions":[{"type":"Income","amount":5,"accountID":"A"},"x"]})");
    EXPECT_TRUE(broken.transactions.empty());
    // With the transactions dropped, the account keeps only its opening balance of 3.
    EXPECT_DOUBLE_EQ(accountBalances(broken, Converter(broken)).at(0), 3);
}

// The expectation is written left to right from the opening balance, so an implementation that
// summed the transactions first and then added the opening balance would fail here.
TEST(McpMoney, BalancesAddInFileOrderFromTheOpeningBalance)
{
    // Floating-point sums depend on their order: 1e12 + 6e-5 + 6e-5 differs from 1e12 + (6e-5 + 6e-5).
    const DataSnapshot data = snapshotOf(R"({"accounts":[{"id":"A","openingBalance":1e12}],"transactions":[
        {"type":"Income","amount":6e-5,"accountID":"A"},{"type":"Income","amount":6e-5,"accountID":"A"}]})");
    ASSERT_NE((1e12 + 6e-5) + 6e-5, 1e12 + (6e-5 + 6e-5));
    EXPECT_EQ(accountBalances(data, Converter(data)).at(0), (1e12 + 6e-5) + 6e-5);
}

// Wrong-typed fields fall back instead of failing the read. The string amount reads as 0, the
// numeric currency as empty, null as empty, and the split amount true as 1. A bare day in the file
// is UTC midnight, not local. A splits array holding a non-object drops all splits. A missing type
// gives Other, and a non-text date gives no date.
TEST(McpSnapshot, RecordsAreReadLeniently)
{
    const DataSnapshot data = snapshotOf(R"({
        "transactions":[{"type":"Expense","amount":"12","currency":7,"payee":"Caf\u00e9","category":"Food",
                         "subcategory":null,"date":"2025-03-14","accountID":"A","transferAccountID":false,
                         "splits":[{"category":"x","amount":true},{"amount":2}]},
                        {"type":"Income","amount":false,"date":"2025-03-14T12:30:00+02:00","splits":[{},1]},
                        {"date":5,"splits":{}}],
        "budgets":[{"category":"Food","subcategory":"Snacks","monthlyLimit":50},{"monthlyLimit":"x"}],
        "goals":[{"name":"Trip","currency":"EUR","saved":1.5,"target":true}],
        "accounts":[{"id":"A","name":"Main","type":"Checking","currency":"USD","archived":"yes","includeInNetWorth":false}]})");
    ASSERT_EQ(data.transactions.size(), 3u);
    // Text fields are stored as references that data.text turns back into strings; splits sit in
    // one shared array, indexed from firstSplit for splitCount entries.
    const TxRecord& first = data.transactions[0];
    EXPECT_EQ(first.kind, TxKind::Expense);
    EXPECT_EQ(first.amount, 0.0);
    EXPECT_EQ(data.text(first.currency), QString());
    EXPECT_EQ(data.text(first.payee), QStringLiteral("Café"));
    EXPECT_EQ(data.text(first.category), QStringLiteral("Food"));
    EXPECT_EQ(data.text(first.subcategory), QString());
    EXPECT_EQ(first.date, QDateTime(QDate(2025, 3, 14), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(data.text(first.accountID), QStringLiteral("A"));
    EXPECT_EQ(data.text(first.transferAccountID), QString());
    ASSERT_TRUE(first.hasSplits());
    ASSERT_EQ(first.splitCount, 2u);
    EXPECT_EQ(data.text(data.splits[size_t(first.firstSplit)].category), QStringLiteral("x"));
    EXPECT_EQ(data.splits[size_t(first.firstSplit)].amount, 1.0);
    EXPECT_EQ(data.splits[size_t(first.firstSplit) + 1].amount, 2.0);
    EXPECT_EQ(data.transactions[1].kind, TxKind::Income);
    EXPECT_EQ(data.transactions[1].date, QDateTime(QDate(2025, 3, 14), QTime(10, 30), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_FALSE(data.transactions[1].hasSplits());
    EXPECT_EQ(data.transactions[2].kind, TxKind::Other);
    EXPECT_FALSE(data.transactions[2].date.has_value());
    EXPECT_FALSE(data.transactions[2].hasSplits());
    // The same text, written with and without escapes, reads the same.
    const DataSnapshot escaped = snapshotOf(R"({"transactions":[{"payee":"Caf\u00e9","type":"Exp\u0065nse"},
        {"payee":"Café","type":"Expense"},{"payee":"Caf\u00e9","type":"Income"}]})");
    ASSERT_EQ(escaped.transactions.size(), 3u);
    EXPECT_EQ(escaped.transactions[0].kind, TxKind::Expense);
    for (const TxRecord& tx : escaped.transactions) {
        EXPECT_EQ(escaped.text(tx.payee), QStringLiteral("Café"));
    }

    // Budgets, goals and accounts follow the same fallbacks: a non-number limit is 0, a Boolean
    // target is 1, a non-Boolean archived is absent, and a real false is kept.
    ASSERT_EQ(data.budgets.size(), 2u);
    EXPECT_EQ(data.budgets[0].subcategory, QStringLiteral("Snacks"));
    EXPECT_EQ(data.budgets[1].monthlyLimit, 0.0);
    ASSERT_EQ(data.goals.size(), 1u);
    EXPECT_EQ(data.goals[0].target, 1.0);
    ASSERT_EQ(data.accounts.size(), 1u);
    EXPECT_FALSE(data.accounts[0].archived.has_value());
    EXPECT_EQ(data.accounts[0].includeInNetWorth, std::optional<bool>(false));
}

// Parts not requested are skipped: asking for goals alone leaves transactions empty and ignores
// settings, so the base currency falls back to USD.
TEST(McpSnapshot, OnlyTheAskedPartsAreKept)
{
    SnapshotRequest request;
    request.parts = SnapshotRequest::Goals;
    const Result<DataSnapshot> goalsOnly = readSnapshot(
        QByteArray(R"({"transactions":[{"amount":1}],"goals":[{"name":"G"}],"settings":{"baseCurrency":"EUR"}})"),
        request);
    ASSERT_TRUE(goalsOnly.ok());
    EXPECT_TRUE(goalsOnly.value().transactions.empty());
    EXPECT_EQ(goalsOnly.value().goals.size(), 1u);
    EXPECT_EQ(goalsOnly.value().baseCurrency, QStringLiteral("USD"));

    // With only the Transactions part, amounts are read, but the payee and accountID references
    // stay 0, so other tools cannot count on those texts from this request.
    request.parts = SnapshotRequest::Transactions;
    const Result<DataSnapshot> bare =
        readSnapshot(QByteArray(R"({"transactions":[{"amount":1,"payee":"P","accountID":"A"}]})"), request);
    ASSERT_TRUE(bare.ok());
    ASSERT_EQ(bare.value().transactions.size(), 1u);
    EXPECT_EQ(bare.value().transactions[0].amount, 1.0);
    EXPECT_EQ(bare.value().transactions[0].payee, 0u);
    EXPECT_EQ(bare.value().transactions[0].accountID, 0u);
}

// Option rules as tabled: --http takes the next argument as a port only if it is a number from 0
// to 65535, leading plus and zeros allowed. Otherwise it uses 8765 and leaves that argument to be
// parsed as an option. --token takes the next argument verbatim, even an option or an empty
// string. A later repeat overrides an earlier one. Option names are case-sensitive, and unknown
// arguments are ignored. The environment token is used when no --token value is given.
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
    // With no --token and no environment token, the token stays absent rather than becoming empty.
    EXPECT_EQ(parseCommandLine({}, std::nullopt).token, std::nullopt);
}
