// QuorbMCP over a data file that another device or an older version left with absurd figures,
// repeated ids or megabytes of text: it leaves out what the application leaves out, its totals stay
// finite, and what it writes stays within the application's bounds.
#include "McpTestSupport.h"

#include "core/model/DataFile.h"
#include "core/model/LongTexts.h"

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// March 2025 (the pinned month): wallets Checking and Savings sharing one id, two expenses of
// 1e308, a goal and a budget beyond any amount.
const char* const kAbsurdDocument = R"({
  "settings": {"baseCurrency": "USD"},
  "fxRates": {"USD": 1},
  "accounts": [
    {"id": "A", "name": "Checking", "type": "Checking", "currency": "USD", "openingBalance": 1000},
    {"id": "A", "name": "Savings", "type": "Savings", "currency": "USD", "openingBalance": 500}],
  "transactions": [
    {"id": "T1", "type": "Income", "amount": 2500, "currency": "USD", "accountID": "A", "payee": "Employer",
     "category": "Salary", "date": "2025-03-10T09:00:00Z"},
    {"id": "T2", "type": "Expense", "amount": 12.5, "currency": "USD", "accountID": "A", "payee": "Bakery",
     "category": "Food", "date": "2025-03-11T09:00:00Z"},
    {"id": "T3", "type": "Expense", "amount": 1e308, "currency": "USD", "accountID": "A", "payee": "Absurd",
     "category": "Food", "date": "2025-03-12T09:00:00Z"},
    {"id": "T4", "type": "Expense", "amount": 5, "currency": "USD", "accountID": "A", "payee": "Absurd split",
     "category": "Food", "date": "2025-03-12T09:00:00Z", "splits": [{"category": "Food", "amount": 1e308}]}],
  "budgets": [{"category": "Food", "monthlyLimit": 300}, {"category": "Fun", "monthlyLimit": 1e300}],
  "goals": [{"name": "Trip", "currency": "EUR", "saved": 450, "target": 1200},
            {"name": "Moon", "currency": "EUR", "saved": 1e300, "target": 10}]
})";

QString textOfReply(const QByteArray& line)
{
    const QJsonObject reply = QJsonDocument::fromJson(line).object();
    return reply.value(u"result").toObject().value(u"content").toArray().at(0).toObject().value(u"text").toString();
}

QByteArray toolCall(const char* name, const QJsonObject& args = {})
{
    const QJsonObject request{{"jsonrpc", "2.0"},
                              {"id", 1},
                              {"method", "tools/call"},
                              {"params", QJsonObject{{"name", QString::fromLatin1(name)}, {"arguments", args}}}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

class ImplausibleData : public DataFileFixture
{
protected:
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORB_DATA_FILE"), m_path);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("xdg-data")));
        return env;
    }
};

} // namespace

// get_overview said "Net worth: USD -inf" and "spending: USD inf", and counted the wallet twin's
// transactions twice.
TEST_F(ImplausibleData, TheOverviewOverStdioLeavesOutWhatTheApplicationLeavesOut)
{
    writeBytes(m_path, kAbsurdDocument);
    const ProgramRun run = runProgram({}, toolCall("get_overview"), programEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = textOfReply(run.out.trimmed());
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Net worth: USD 3987.50"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("  \u2022 Checking: USD 3487.50"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("  \u2022 Savings: USD 500.00"))) << text.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Left out: 2 transactions (figures beyond what Quorb accepts)."));
    EXPECT_FALSE(text.contains(QStringLiteral("inf"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("nan"))) << text.toStdString();
}

TEST_F(ImplausibleData, EveryListingLeavesOutTheSameRecordsAndSaysSo)
{
    writeBytes(m_path, kAbsurdDocument);
    const McpTools toolSet = tools();
    const struct
    {
        const char* name;
        Result<QString> reply;
        QString expected;
    } cases[] = {
        {"get_overview", toolSet.overview(),
         QStringLiteral("Base currency: USD\nNet worth: USD 3987.50\n"
                        "This month \u2014 income: USD 2500.00, spending: USD 12.50, net: USD 2487.50\n"
                        "Accounts:\n  \u2022 Checking: USD 3487.50\n  \u2022 Savings: USD 500.00\n"
                        "Left out: 2 transactions (figures beyond what Quorb accepts).")},
        {"list_transactions", toolSet.listTransactions({}),
         QStringLiteral("Showing 2 of 2:\n2025-03-11  \u2212USD 12.50  Bakery [Food]\n"
                        "2025-03-10  +USD 2500.00  Employer [Salary]\n"
                        "Left out: 2 transactions (figures beyond what Quorb accepts).")},
        {"spending_by_category", toolSet.spendingByCategory({}),
         QStringLiteral("Spending by category (last 30 days):\n  \u2022 Food: USD 12.50\n"
                        "Left out: 2 transactions (figures beyond what Quorb accepts).")},
        {"list_budgets", toolSet.listBudgets(),
         QStringLiteral("Budgets this month:\n  \u2022 Food: USD 12.50 / USD 300.00 (USD 287.50 left)\n"
                        "Left out: 2 transactions and 1 budget (figures beyond what Quorb accepts).")},
        {"list_goals", toolSet.listGoals(),
         QStringLiteral("Savings goals:\n  \u2022 Trip: EUR 450.00 / EUR 1200.00 (37%)\n"
                        "Left out: 1 savings goal (figures beyond what Quorb accepts).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer(c.reply), c.expected);
    }
}

// One rate that cannot be used (negative, beyond any rate, not a number) is left out alone and named;
// every other rate keeps converting. A stored 0 is a rate: it converts to 0. One bad entry used to
// empty the whole table, so EUR counted at par and the overview said figures the file does not hold.
TEST_F(ImplausibleData, ARateThatCannotBeUsedIsLeftOutAloneAndNamed)
{
    // Cash 100 USD; Euro 100 - 40 = 60 EUR; Odd 100 + 20 = 120 ZZZ. This month: income 20 ZZZ,
    // spending 40 EUR. So the net worth is 100 + 60 x eur + 120 x zzz, income 20 x zzz, spending
    // 40 x eur; a code left out has no rate and counts at 1.
    const char* const document = R"({"settings":{"baseCurrency":"USD"},"fxRates":%1,
        "accounts":[{"id":"C","name":"Cash","currency":"USD","openingBalance":100},
                    {"id":"E","name":"Euro","currency":"EUR","openingBalance":100},
                    {"id":"Z","name":"Odd","currency":"ZZZ","openingBalance":100}],
        "transactions":[
          {"type":"Expense","amount":40,"currency":"EUR","accountID":"E","category":"Food","date":"2025-03-10T09:00:00Z"},
          {"type":"Income","amount":20,"currency":"ZZZ","accountID":"Z","category":"Pay","date":"2025-03-11T09:00:00Z"}]})";
    const struct
    {
        const char* rates;
        const char* netWorth;
        const char* month;   // income, spending, net
        const char* leftOut; // the last line, or none
    } cases[] = {
        {R"({"USD":1,"EUR":0.5,"ZZZ":0})", "130.00", "0.00|20.00|-20.00", nullptr},
        {R"({"USD":1,"EUR":0.5,"ZZZ":-0})", "130.00", "0.00|20.00|-20.00", nullptr},
        {R"({"USD":1,"EUR":0.5,"ZZZ":2})", "370.00", "40.00|20.00|20.00", nullptr},
        {R"({"USD":1,"EUR":0.5,"ZZZ":1e-9})", "130.00", "0.00|20.00|-20.00", nullptr},
        {R"({"USD":1,"EUR":0.5,"ZZZ":1e9})", "120000000130.00", "20000000000.00|20.00|19999999980.00", nullptr},
        {R"({"USD":1,"EUR":0.5,"ZZZ":-2})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":1e10})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":5e-10})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":1.000000001e9})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":"2"})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":true})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":null})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":0.5,"ZZZ":[2]})", "250.00", "20.00|20.00|0.00", "the exchange rate of ZZZ"},
        {R"({"USD":1,"EUR":-1,"ZZZ":"x"})", "280.00", "20.00|40.00|-20.00", "the exchange rates of EUR and ZZZ"},
        // The base currency counts at 1 whatever its entry holds; an entry that cannot be used is named.
        {R"({"USD":-1,"EUR":0.5,"ZZZ":1e10})", "250.00", "20.00|20.00|0.00", "the exchange rates of USD and ZZZ"},
        {R"({"USD":0,"EUR":0.5,"ZZZ":0})", "130.00", "0.00|20.00|-20.00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rates);
        writeBytes(m_path, QString::fromLatin1(document).arg(QLatin1String(c.rates)).toUtf8());
        const QStringList month = QString::fromLatin1(c.month).split(u'|');
        QStringList expected{
            QStringLiteral("Base currency: USD"),
            QStringLiteral("Net worth: USD ") + QLatin1String(c.netWorth),
            QStringLiteral("This month \u2014 income: USD %1, spending: USD %2, net: USD %3")
                .arg(month[0], month[1], month[2]),
            QStringLiteral("Accounts:"),
            QStringLiteral("  \u2022 Cash: USD 100.00"),
            QStringLiteral("  \u2022 Euro: EUR 60.00"),
            QStringLiteral("  \u2022 Odd: ZZZ 120.00"),
        };
        if (c.leftOut) {
            expected
                << QStringLiteral("Left out: %1 (figures beyond what Quorb accepts).").arg(QLatin1String(c.leftOut));
        }
        EXPECT_EQ(answer(tools().overview()), expected.join(u'\n'));
    }
}

// The other tools that convert say the same, and a rate beyond any rate no longer puts every
// currency at par.
TEST_F(ImplausibleData, ARateBeyondAnyRateLeavesTheOthersConverting)
{
    writeBytes(m_path, R"({"fxRates":{"USD":1,"EUR":1.1,"XAU":1e10},"budgets":[{"category":"Food","monthlyLimit":20}],
        "transactions":[
        {"type":"Expense","amount":10,"currency":"EUR","category":"Food","date":"2025-03-11T09:00:00Z"}]})");
    const QString note = QStringLiteral("Left out: the exchange rate of XAU (figures beyond what Quorb accepts).");
    EXPECT_EQ(answer(tools().spendingByCategory({})),
              QStringLiteral("Spending by category (last 30 days):\n  \u2022 Food: USD 11.00\n") + note);
    EXPECT_EQ(answer(tools().listBudgets()),
              QStringLiteral("Budgets this month:\n  \u2022 Food: USD 11.00 / USD 20.00 (USD 9.00 left)\n") + note);
}

// Many codes that cannot be used: the first few are named and the rest counted, so the line stays
// short whatever the file holds; a code longer than a field takes is shown shortened, an empty one
// as "".
TEST_F(ImplausibleData, ManyUnusableRatesAreNamedBriefly)
{
    QStringList members{QStringLiteral(R"("EUR":0.5)")};
    for (int i = 0; i < 14; ++i) {
        members << QStringLiteral(R"("X%1":-1)").arg(i, 2, 10, QLatin1Char('0'));
    }
    writeBytes(m_path, (QStringLiteral(R"({"fxRates":{)") + members.join(u',') + QStringLiteral("}}")).toUtf8());
    EXPECT_EQ(answer(tools().overview()).split(u'\n').last(),
              QStringLiteral("Left out: the exchange rates of X00, X01, X02, X03, X04, X05, X06, X07, X08, X09 and 4 "
                             "others (figures beyond what Quorb accepts)."));

    const QString longCode(5000, u'Q');
    writeBytes(m_path, (QStringLiteral(R"({"fxRates":{"":"x","%1":-1}})").arg(longCode)).toUtf8());
    const QString last = answer(tools().overview()).split(u'\n').last();
    EXPECT_TRUE(last.startsWith(QStringLiteral("Left out: the exchange rates of \"\" and QQQ")))
        << last.left(80).toStdString();
    EXPECT_LT(last.size(), 4200);
    EXPECT_TRUE(last.endsWith(QStringLiteral("Q\u2026 (figures beyond what Quorb accepts).")))
        << last.right(80).toStdString();
}

// Goals may share a name, and an id too: add_to_goal changes one record, never a record the
// listings leave out, and writes every other record back as it was read.
TEST_F(ImplausibleData, AddToGoalChangesOneRecordAndLeavesTheRestAsRead)
{
    writeBytes(m_path, R"({"goals":[
        {"id":"G","name":"Moon","saved":1e300,"target":10},
        {"id":"G","name":"Moon","saved":1,"target":10},
        {"id":"G","name":"Moon","saved":2,"target":10}],
        "transactions":[{"id":"T","type":"Expense","amount":1e308}]})");
    const QJsonObject before = readObject(m_path);
    const QString reply = answer(tools().addToGoal(QJsonObject{{"goal", "moon"}, {"amount", 5}}));
    EXPECT_EQ(reply, QStringLiteral("Added  5.00 to \"Moon\". New total:  6.00."));
    const QJsonObject after = readObject(m_path);
    const QJsonArray goals = after.value(u"goals").toArray();
    ASSERT_EQ(goals.size(), 3);
    EXPECT_EQ(goals[0], before.value(u"goals").toArray()[0]);
    EXPECT_EQ(goals[1].toObject().value(u"saved").toDouble(), 6);
    EXPECT_EQ(goals[2], before.value(u"goals").toArray()[2]);
    EXPECT_EQ(after.value(u"transactions"), before.value(u"transactions"));
}

// An AI client steered by what it reads could write seven megabytes into a payee, and the
// application's pages stopped answering. The write tools take no text longer than a field takes.
TEST_F(ImplausibleData, AMegabyteTextThroughAddTransactionIsRefusedAndTheFileStaysAsItWas)
{
    writeBytes(m_path, kAbsurdDocument);
    const QByteArray before = readBytes(m_path);
    const QString payee(qsizetype{7} * 1024 * 1024, u'x');
    const ProgramRun run = runProgram({}, toolCall("add_transaction", QJsonObject{{"amount", 12.5}, {"payee", payee}}),
                                      programEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject reply = QJsonDocument::fromJson(run.out.trimmed()).object();
    EXPECT_TRUE(reply.value(u"result").toObject().value(u"isError").toBool());
    EXPECT_EQ(textOfReply(run.out.trimmed()),
              QStringLiteral("Error: The payee is longer than Quorb keeps (4,000 UTF-16 code units; most characters "
                             "take one, an emoji two), so nothing was written."));
    EXPECT_EQ(readBytes(m_path), before);

    // The longest text a field takes goes in, and the application reads it back whole.
    const QString longest(4000, u'y');
    const ProgramRun written = runProgram(
        {}, toolCall("add_transaction", QJsonObject{{"amount", 12.5}, {"payee", longest}}), programEnvironment());
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(textOfReply(written.out.trimmed()).startsWith(QStringLiteral("Added: \u2212USD 12.50 yyyy")));
    const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode(readBytes(m_path));
    ASSERT_TRUE(decoded.ok());
    ASSERT_FALSE(decoded.value().data.transactions.isEmpty());
    EXPECT_EQ(decoded.value().data.transactions.last().payee, longest);
}

// The bound counts what the application counts, UTF-16 code units: what goes in is read back whole
// there, and a refusal says what it counted (4,000 emoji were refused as "longer than 4,000
// characters").
TEST_F(ImplausibleData, TheTextBoundCountsWhatTheApplicationCounts)
{
    const QString emoji = QStringLiteral("\U0001F600");
    const QString refusal = QStringLiteral("The payee is longer than Quorb keeps (4,000 UTF-16 code units; most "
                                           "characters take one, an emoji two), so nothing was written.");
    const struct
    {
        const char* name;
        QString payee;
        bool written;
    } cases[] = {
        {"4,000 letters", QString(4000, u'y'), true},
        {"2,000 emoji", emoji.repeated(2000), true},
        {"3,998 letters and an emoji", QString(3998, u'y') + emoji, true},
        {"4,001 letters", QString(4001, u'y'), false},
        {"3,999 letters and an emoji across the bound", QString(3999, u'y') + emoji, false},
        {"4,000 emoji", emoji.repeated(4000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(m_path, "{}");
        const Result<QString> result = tools().addTransaction(QJsonObject{{"amount", 2}, {"payee", c.payee}});
        if (!c.written) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), refusal);
            EXPECT_EQ(readBytes(m_path), QByteArray("{}"));
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode(readBytes(m_path));
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(decoded.value().data.transactions.size(), 1);
        EXPECT_EQ(decoded.value().data.transactions.first().payee, c.payee); // not held shortened
    }
}

// A text the file already holds at megabytes is listed shortened, and a write keeps it as it was.
TEST_F(ImplausibleData, AMegabyteTextInTheFileIsListedShortenedAndKeptWhole)
{
    const QString payee = QStringLiteral("Shop ") + QString(qsizetype{7} * 1024 * 1024, u'z');
    QJsonObject root{{"transactions", QJsonArray{QJsonObject{{"id", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
                                                             {"type", "Expense"},
                                                             {"amount", 3},
                                                             {"currency", "USD"},
                                                             {"payee", payee},
                                                             {"category", "Food"},
                                                             {"date", "2025-03-11T09:00:00Z"}}}}};
    writeBytes(m_path, QJsonDocument(root).toJson());
    const QString listed = answer(tools().listTransactions({}));
    const QStringList lines = listed.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LT(lines[1].size(), 4100);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Shop zzz"))) << lines[1].left(100).toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\u2026 [Food]"))) << lines[1].right(100).toStdString();

    answer(tools().addTransaction(QJsonObject{{"amount", 1}, {"payee", "Next"}}));
    const QJsonArray after = readObject(m_path).value(u"transactions").toArray();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].toObject().value(u"payee").toString(), payee);
    const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode(readBytes(m_path));
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded.value().clean());
    EXPECT_EQ(kv::longtexts::original(decoded.value().data.transactions.first().payee), payee);
}
