/*
 * Tests the read tools of McpTools against a copy of the finance.json fixture and against small
 * data files that tests write in its place. The clock is pinned by pinnedTime, so "this month" and
 * "last N days" are fixed. Each test compares a tool's whole text answer, so figures, conversion,
 * sorting, wording and the note on an unusable rate are checked together. Other tests cover
 * damaged and missing files, members of the wrong type, arguments given as strings, fractions or
 * out-of-range numbers, the row cap and the user's time zone.
 */
#include "McpTestSupport.h"

#include <QDir>

#include <functional>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// The fixture's rate of ODD is text, which no conversion can use; every tool that converts says so.
const char* const kOddRateLeftOut = "Left out: the exchange rate of ODD (figures beyond what Quorb accepts).";

// Puts a fresh copy of finance.json in the test's own folder before each test; a test that calls
// writeBytes replaces it for that test only.
class ReadTools : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        useFixture(QStringLiteral("finance.json"));
    }
};

// Joins the parts with line breaks and none at the end, as the tools' answers are laid out. Parts
// are read as UTF-8, so "—", "•" and "−" compare as written.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* part : parts) {
        list << QString::fromUtf8(part);
    }
    return list.join(u'\n');
}

} // namespace

// Net worth as traced: Checking 3702.50 plus Euro Savings 450 × 1.1 = 495.00 gives 4197.50; Visa's
// 100.00 is subtracted to give 4097.50, and Cash Jar's 30.00 is not added.
TEST_F(ReadTools, Overview)
{
    // Archived wallets are left out; Cash Jar is listed but not counted; the overpaid card
    // still lowers the net worth; the EUR wallet counts at 1.1. The rate of ODD is text: it alone
    // is left out, and said to be.
    EXPECT_EQ(answer(tools().overview()),
              lines({
                  "Base currency: USD",
                  "Net worth: USD 4097.50",
                  "This month — income: USD 3010.00, spending: USD 192.50, net: USD 2817.50",
                  "Accounts:",
                  "  • Checking: USD 3702.50",
                  "  • Euro Savings: EUR 450.00",
                  "  • Visa: USD 100.00",
                  "  • Cash Jar: USD 30.00",
                  kOddRateLeftOut,
              }));
}

// Data with no usable members gives zero totals in USD and no Accounts section.
TEST_F(ReadTools, OverviewOfMissingOrEmptyDataHasThreeLines)
{
    const QString empty = lines({"Base currency: USD", "Net worth: USD 0.00",
                                 "This month — income: USD 0.00, spending: USD 0.00, net: USD 0.00"});
    // A list with one element that is not an object reads as empty; the document itself is sound.
    for (const char* content : {"{}", "{\"accounts\":[{\"name\":\"x\"},3]}", "\xEF\xBB\xBF {\"accounts\":5} \n"}) {
        // The third content has a byte-order mark, spaces around the root and an "accounts" that
        // is a number; all of it must still read as a document.
        writeBytes(m_path, content);
        EXPECT_EQ(answer(tools().overview()), empty) << content;
    }
    // A missing file is no error: it reads as no data, unlike the damaged files below.
    QFile::remove(m_path);
    EXPECT_EQ(answer(tools().overview()), empty);
}

namespace {

// Files that exist but are no document the application reads, and why.
const struct
{
    // Names the case in failure output.
    const char* label;
    QByteArray bytes;
    // The exact reason text, where any byte offset counts from 0. "{x}" fails at byte 1, where the
    // x stands. The too-deep case has 5 bytes before the first '['. Its 256th '[' is therefore
    // byte 260, the list that would make the 257th level.
    const char* reason;
} kDamagedFiles[] = {
    {"empty", "", "unexpected end of data at byte 0"},
    {"truncated", R"({"transactions":[{"amount":5},)", "unexpected end of data at byte 30"},
    {"garbage", "not json at all", "invalid literal at byte 0"},
    {"garbage after a brace", "{x}", "expected a key at byte 1"},
    {"root is a list", "[1,2]", "its root is not a JSON object"},
    {"root is a string", R"("text")", "its root is not a JSON object"},
    {"trailing data", "{} {}", "unexpected data after the root value at byte 3"},
    {"invalid UTF-8", "{\"goals\":[{\"name\":\"\xff\"}]}", "invalid UTF-8 in a string at byte 19"},
    {"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", "invalid UTF-8 in a string at byte 6"},
    {"overlong form", "{\"a\":\"\xC0\xAF\"}", "invalid UTF-8 in a string at byte 6"},
    {"lone surrogate escape", R"({"a":"\ud800x"})", "lone high surrogate in a \\u escape at byte 12"},
    {"too deep", "{\"a\":" + QByteArray(256, '[') + QByteArray(256, ']') + "}", "nesting too deep at byte 260"},
    {"number too large", R"({"fxRates":{"EUR":1e400}})", "number out of range at byte 18"},
    {"number too small", R"({"unknown":[-1e-400]})", "number out of range at byte 12"},
    {"repeated top-level key", R"({"transactions":[{"amount":5}],"transactions":[]})",
     "a key appears twice in one object at byte 31"},
    {"repeated key in a record", R"({"goals":[{"name":"Trip","saved":1,"name":"Car"}]})",
     "a key appears twice in one object at byte 35"},
    {"repeated key written two ways", R"({"x":{"a":1,"\u0061":2}})", "a key appears twice in one object at byte 12"},
    {"control character", "{\"a\":\"tab\there\"}", "control character in a string at byte 9"},
    {"trailing comma", R"({"goals":[{},]})", "trailing comma at byte 13"},
};

} // namespace

// Every read tool must refuse each damaged file with the same message, so no tool reads data
// another tool would reject.
TEST_F(ReadTools, DamagedFilesAreErrorsForEveryTool)
{
    // One call per read tool, each with default or empty arguments.
    const std::function<Result<QString>(const McpTools&)> reads[] = {
        [](const McpTools& t) { return t.overview(); },
        [](const McpTools& t) { return t.listTransactions({}); },
        [](const McpTools& t) { return t.spendingByCategory({}); },
        [](const McpTools& t) { return t.listBudgets(); },
        [](const McpTools& t) { return t.listGoals(); },
    };
    for (const auto& damaged : kDamagedFiles) {
        writeBytes(m_path, damaged.bytes);
        // Only the reason changes between faults; the wording around it is the same for every
        // file.
        const QString expected = QStringLiteral("The data file could not be read as a Quorb data file: %1.")
                                     .arg(QString::fromUtf8(damaged.reason));
        for (const auto& read : reads) {
            const Result<QString> result = read(tools());
            // ASSERT stops at the first tool that accepts a damaged file, so a text comparison
            // against a successful answer never runs.
            ASSERT_FALSE(result.ok()) << damaged.label;
            EXPECT_EQ(result.error().toStdString(), expected.toStdString()) << damaged.label;
        }
    }
}

TEST_F(ReadTools, ReadingSkipsNothingUnchecked)
{
    // Values no tool reads are still checked: a fault deep inside an unknown member counts.
    writeBytes(m_path, R"({"goals":[],"futureFeature":{"rows":[[{"deep":"\ud800"}]]}})");
    // A lone high surrogate anywhere makes the file unreadable, even inside a member that
    // listGoals never uses.
    EXPECT_FALSE(tools().listGoals().ok());
    // A proper surrogate pair and a small negative exponent are sound, so the same file shape now
    // reads and the empty goals list gives its own answer.
    writeBytes(m_path, R"({"goals":[],"futureFeature":{"rows":[[{"deep":"\ud800\udc00","n":-0.5e-3}]]}})");
    EXPECT_EQ(answer(tools().listGoals()), QStringLiteral("No savings goals."));
}

TEST_F(ReadTools, UnopenableFileIsAnError)
{
    QFile::remove(m_path);
    // A folder named like the data file: the refusal names the kind of file rather than an open
    // failure.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("data.json")));
    const Result<QString> result = tools().overview();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              QStringLiteral("The data file could not be read as a Quorb data file: it is not a regular file."));
}

TEST_F(ReadTools, OverviewEdgeCases)
{
    // The base currency is EUR, and HALF's rate of 0.5 makes the nameless wallet's 100 count as
    // 50. It prints with an empty name before the colon. Of the transactions, only March's count
    // for the month, so the April income is left out. The lowercase "income" of 7 matches no type
    // and is in neither total, which leaves income 100, spending 150 and net -50.
    writeBytes(m_path, R"({"settings":{"baseCurrency":"EUR"},"fxRates":{"HALF":0.5},
        "accounts":[{"id":"h","currency":"HALF","openingBalance":100},
                    {"id":"c","name":"Card","type":"Credit Card","currency":"EUR","openingBalance":-250},
                    {"id":"l","name":"Loan","type":"Loan","currency":"EUR","openingBalance":40,"archived":"yes"}],
        "transactions":[
          {"date":"2025-03-01","type":"Income","amount":100,"currency":"EUR"},
          {"date":"2025-04-01","type":"Income","amount":1000,"currency":"EUR"},
          {"date":"2025-03-02T00:00:00Z","type":"Expense","amount":150,"currency":"EUR"},
          {"date":"2025-03-02T00:00:00Z","type":"income","amount":7,"currency":"EUR"}]})");
    // 50 (HALF wallet) - 250 (card) - 40 (loan: "archived" is not a Boolean, so it counts).
    EXPECT_EQ(answer(tools().overview()), lines({
                                              "Base currency: EUR",
                                              "Net worth: EUR -240.00",
                                              "This month — income: EUR 100.00, spending: EUR 150.00, net: EUR -50.00",
                                              "Accounts:",
                                              "  • : HALF 100.00",
                                              "  • Card: EUR -250.00",
                                              "  • Loan: EUR 40.00",
                                          }));
}

TEST_F(ReadTools, ListTransactions)
{
    const struct
    {
        const char* args;
        QString expected;
    } cases[] = {
        {"{}", lines({
                   "Showing 10 of 10:",
                   "2025-04-02  −USD 30.00  Future Shop [Food]",
                   "2025-03-20  −GBP 20.00  Books [Books]",
                   "2025-03-18  +USD 200.00  Transfer [Transfer]",
                   "2025-03-15  +USD 10.00  Refund [Other]",
                   "2025-03-14  −USD 12.50  Bakery [Food]",
                   "2025-03-10  −USD 100.00  Mall [Shopping]",
                   "2025-03-05  −EUR 50.00  Café Paris [Dining]",
                   "2025-03-01  +USD 3000.00  Employer [Salary]",
                   "2025-02-20  −USD 80.00  Grocer [Food]",
                   "?  −USD 5.00  Mystery [Other]",
               })},
        {R"({"type":"Expense","limit":2})", lines({"Showing 2 of 7:", "2025-04-02  −USD 30.00  Future Shop [Food]",
                                                   "2025-03-20  −GBP 20.00  Books [Books]"})},
        {R"({"limit":2.9,"type":""})", lines({"Showing 2 of 10:", "2025-04-02  −USD 30.00  Future Shop [Food]",
                                              "2025-03-20  −GBP 20.00  Books [Books]"})},
        // The search matches the category when the payee does not contain it.
        {R"({"search":"FOOD","limit":10})",
         lines({"Showing 3 of 3:", "2025-04-02  −USD 30.00  Future Shop [Food]",
                "2025-03-14  −USD 12.50  Bakery [Food]", "2025-02-20  −USD 80.00  Grocer [Food]"})},
        {R"({"search":"café"})", lines({"Showing 1 of 1:", "2025-03-05  −EUR 50.00  Café Paris [Dining]"})},
        // Future and undated transactions pass any days limit.
        {R"({"days":7})", lines({
                              "Showing 6 of 6:",
                              "2025-04-02  −USD 30.00  Future Shop [Food]",
                              "2025-03-20  −GBP 20.00  Books [Books]",
                              "2025-03-18  +USD 200.00  Transfer [Transfer]",
                              "2025-03-15  +USD 10.00  Refund [Other]",
                              "2025-03-14  −USD 12.50  Bakery [Food]",
                              "?  −USD 5.00  Mystery [Other]",
                          })},
        {R"({"type":"Income","days":"7","limit":"1"})",
         lines({"Showing 2 of 2:", "2025-03-15  +USD 10.00  Refund [Other]",
                "2025-03-01  +USD 3000.00  Employer [Salary]"})},
        {R"({"type":"expense"})", QStringLiteral("No matching transactions.")},
        {R"({"search":"nothing like this"})", QStringLiteral("No matching transactions.")},
    };
    // In the Income case, "days" and "limit" are given as strings and have no effect: both incomes
    // are shown, including the one from 1 March, which is older than 7 days.
    for (const auto& c : cases) {
        EXPECT_EQ(answer(tools().listTransactions(json(c.args))), c.expected) << c.args;
    }
}

TEST_F(ReadTools, ListTransactionsLimitsAndOrder)
{
    QJsonArray list;
    // 25 expenses with the same timestamp; payee and amount are both the index, so the row order
    // shows the file order.
    for (int i = 0; i < 25; ++i) {
        list.append(QJsonObject{{"date", "2025-03-01T00:00:00Z"},
                                {"type", "Expense"},
                                {"payee", QString::number(i)},
                                {"amount", i},
                                {"currency", "USD"},
                                {"category", "C"}});
    }
    writeBytes(m_path, QJsonDocument(QJsonObject{{"transactions", list}}).toJson());
    const auto rows = [&](const char* args) { return answer(tools().listTransactions(json(args))).split(u'\n'); };
    // A limit of 0 or below falls back to showing 20 rows; 1e300 shows all 25, as the default row
    // cap does not cut them here.
    for (const char* args : {"{}", R"({"limit":0})", R"({"limit":-3})", R"({"limit":1e300})"}) {
        const QStringList text = rows(args);
        EXPECT_EQ(text.first(), args == std::string("{\"limit\":1e300}") ? "Showing 25 of 25:" : "Showing 20 of 25:")
            << args;
    }
    // Equal dates keep their file order.
    const QStringList ordered = rows("{}");
    // Row 1 is the first after the header. Payee 0 there and payee 19 at row 20 show a stable sort
    // for equal dates.
    EXPECT_EQ(ordered.at(1), QStringLiteral("2025-03-01  −USD 0.00  0 [C]"));
    EXPECT_EQ(ordered.at(20), QStringLiteral("2025-03-01  −USD 19.00  19 [C]"));

    // The row cap bounds the reply; the header says how many were shown.
    ToolLimits small;
    // A cap of 3 rows bounds the reply even below the default limit of 20.
    small.maxRows = 3;
    const QStringList capped = answer(tools(pinnedTime(), small).listTransactions(json("{}"))).split(u'\n');
    EXPECT_EQ(capped.first(), QStringLiteral("Showing 3 of 25:"));
    // The header plus 3 rows; unlike the goals listing, no closing note follows.
    EXPECT_EQ(capped.size(), 4);
}

TEST_F(ReadTools, SpendingByCategory)
{
    const struct
    {
        const char* args;
        QString expected;
    } cases[] = {
        // Splits count under their own categories; EUR at 1.1, GBP at 1.25; the undated
        // expense never counts.
        {"{}", lines({"Spending by category (last 30 days):", "  • Food: USD 182.50", "  • Dining: USD 55.00",
                      "  • Fun: USD 40.00", "  • Books: USD 25.00", kOddRateLeftOut})},
        {R"({"days":0})",
         lines({"Spending by category (last 30 days):", "  • Food: USD 182.50", "  • Dining: USD 55.00",
                "  • Fun: USD 40.00", "  • Books: USD 25.00", kOddRateLeftOut})},
        {R"({"days":7.9})", lines({"Spending by category (last 7 days):", "  • Food: USD 42.50", "  • Books: USD 25.00",
                                   kOddRateLeftOut})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(tools().spendingByCategory(json(c.args))), c.expected) << c.args;
    }
    // The file holds only an income, so there is no spending: the answer keeps the day count, and
    // -1 falls back to 30 as 0 did.
    writeBytes(m_path, R"({"transactions":[{"type":"Income","date":"2025-03-19","amount":5}]})");
    EXPECT_EQ(answer(tools().spendingByCategory(json(R"({"days":-1})"))),
              QStringLiteral("No spending in the last 30 days."));
    EXPECT_EQ(answer(tools().spendingByCategory(json(R"({"days":3})"))),
              QStringLiteral("No spending in the last 3 days."));
}

// The base currency is EUR and USD's rate is 1.1, so the 10 USD coffee counts as 11.00. An empty
// split list puts the whole amount under the record's own category. A split list holding a
// non-object puts all 9 under Tea, and "x" gets nothing. Categories are compared with case kept,
// so "coffee" is a category of its own.
TEST_F(ReadTools, SpendingSplitEdgeCases)
{
    writeBytes(m_path, R"({"settings":{"baseCurrency":"EUR"},"fxRates":{"USD":1.1},"transactions":[
        {"type":"Expense","date":"2025-03-19","amount":10,"currency":"USD","category":"Coffee","splits":[]},
        {"type":"Expense","date":"2025-03-19","amount":9,"currency":"EUR","category":"Tea","splits":[{"category":"x","amount":1},5]},
        {"type":"Expense","date":"2025-03-19","amount":4,"currency":"EUR","category":"coffee"}]})");
    EXPECT_EQ(answer(tools().spendingByCategory({})),
              lines({"Spending by category (last 30 days):", "  • Coffee: EUR 11.00", "  • Tea: EUR 9.00",
                     "  • coffee: EUR 4.00"}));
}

// Each line shows spent / limit, then what is left or over; a budget with a subcategory is named
// with "›". Food counts only the Bakery's 12.50, as the other food rows fall in February or April.
TEST_F(ReadTools, ListBudgets)
{
    EXPECT_EQ(answer(tools().listBudgets()), lines({
                                                 "Budgets this month:",
                                                 "  • Food: USD 12.50 / USD 300.00 (USD 287.50 left)",
                                                 "  • Dining › Coffee: USD 55.00 / USD 50.00 (USD 5.00 over)",
                                                 "  • Shopping: USD 100.00 / USD 80.00 (USD 20.00 over)",
                                                 "  • Travel: USD 0.00 / USD 0.00 (USD 0.00 left)",
                                                 kOddRateLeftOut,
                                             }));
}

TEST_F(ReadTools, BudgetSpendingRules)
{
    // Food's 120 is 100 plus the Snacks 20, since a category budget takes its subcategories. The
    // February, income and undated rows do not count. The Coffee budget takes only the exact
    // "Coffee" 4. Dining takes 4 + 6 = 10, the "coffee" row included. A budget spent exactly to
    // its limit shows "0.00 left".
    writeBytes(
        m_path,
        R"({"budgets":[{"category":"Food","monthlyLimit":120},{"category":"Dining","subcategory":"Coffee","monthlyLimit":10},
                                      {"category":"Dining","monthlyLimit":100}],
        "transactions":[
          {"type":"Expense","date":"2025-03-02","amount":100,"category":"Food","currency":"USD"},
          {"type":"Expense","date":"2025-03-03","amount":20,"category":"Food","subcategory":"Snacks","currency":"USD"},
          {"type":"Expense","date":"2025-02-28T23:59:59Z","amount":999,"category":"Food","currency":"USD"},
          {"type":"Income","date":"2025-03-03","amount":999,"category":"Food","currency":"USD"},
          {"type":"Expense","date":"someday","amount":999,"category":"Food","currency":"USD"},
          {"type":"Expense","date":"2025-03-04","amount":4,"category":"Dining","subcategory":"Coffee","currency":"USD"},
          {"type":"Expense","date":"2025-03-04","amount":6,"category":"Dining","subcategory":"coffee","currency":"USD"}]})");
    EXPECT_EQ(answer(tools().listBudgets()), lines({
                                                 "Budgets this month:",
                                                 "  • Food: USD 120.00 / USD 120.00 (USD 0.00 left)",
                                                 "  • Dining › Coffee: USD 4.00 / USD 10.00 (USD 6.00 left)",
                                                 "  • Dining: USD 10.00 / USD 100.00 (USD 90.00 left)",
                                             }));
    // An empty budgets list gives its own answer.
    writeBytes(m_path, R"({"budgets":[]})");
    EXPECT_EQ(answer(tools().listBudgets()), QStringLiteral("No budgets set."));
}

// Percentages are cut down, never rounded: 450 / 1200 is 37.5% and shows 37%, and 999.90 / 1000
// shows 99%. 1500 / 1000 shows 100%, and a target of 0 shows 0%.
TEST_F(ReadTools, ListGoals)
{
    EXPECT_EQ(answer(tools().listGoals()), lines({
                                               "Savings goals:",
                                               "  • Trip: EUR 450.00 / EUR 1200.00 (37%)",
                                               "  • Emergency Fund: USD 1500.00 / USD 1000.00 (100%)",
                                               "  • Laptop: USD 999.90 / USD 1000.00 (99%)",
                                               "  • Zero: USD 10.00 / USD 0.00 (0%)",
                                           }));
    // A goal with no name or currency prints empty fields, and a negative saved amount gives a
    // negative percentage: -5 / 10 shows -50%.
    writeBytes(m_path, R"({"goals":[{"saved":-5,"target":10}]})");
    EXPECT_EQ(answer(tools().listGoals()), lines({"Savings goals:", "  • :  -5.00 /  10.00 (-50%)"}));
    // A goals member that is an object rather than a list reads as no goals.
    writeBytes(m_path, R"({"goals":{}})");
    EXPECT_EQ(answer(tools().listGoals()), QStringLiteral("No savings goals."));
}

// Listings past the row cap end with a note of how many were left out: 5 goals with a cap of 2
// show 2 and then "… and 3 more".
TEST_F(ReadTools, LongListingsEndWithANote)
{
    QJsonArray goals;
    for (int i = 0; i < 5; ++i) {
        goals.append(QJsonObject{{"name", QString::number(i)}, {"currency", "USD"}, {"saved", 1}, {"target", 2}});
    }
    writeBytes(m_path, QJsonDocument(QJsonObject{{"goals", goals}}).toJson());
    ToolLimits small;
    small.maxRows = 2;
    EXPECT_EQ(answer(tools(pinnedTime(), small).listGoals()),
              lines({"Savings goals:", "  • 0: USD 1.00 / USD 2.00 (50%)", "  • 1: USD 1.00 / USD 2.00 (50%)",
                     "  … and 3 more"}));
}

TEST_F(ReadTools, MonthFollowsTheUsersZone)
{
    // 1 April 01:30 UTC is still 31 March in New York, so March counts there, from local
    // midnight: the salary stamped 1 March 00:00 UTC fell on 28 February in New York.
    const TimeContext newYork =
        pinnedTime(QDateTime(QDate(2025, 4, 1), QTime(1, 30), Qt::UTC), QTimeZone("America/New_York"));
    EXPECT_EQ(answer(tools(newYork).overview()).split(u'\n').at(2),
              QStringLiteral("This month — income: USD 10.00, spending: USD 192.50, net: USD -182.50"));
}
