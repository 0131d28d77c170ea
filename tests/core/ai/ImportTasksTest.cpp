#include "AITestSupport.h"

#include "core/ai/AITasks.h"
#include "core/model/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNow(QDate(2024, 12, 20), QTime(8, 0), QTimeZone::utc());
const QDateTime kMidnight(QDate(2024, 12, 3), QTime(0, 0), QTimeZone::utc());

} // namespace

class CategorizeTest : public AIServiceTest
{
protected:
    AIService::Keys keys{"sk-ant-key", "sk-openai-key", "AIza-google-key"};
};

TEST_F(CategorizeTest, SendsOneLinePerRowAndKeepsOnlyAllowedAssignments)
{
    const QUuid fuel = QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    const QUuid food = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const QUuid stray = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    const QJsonArray assignments{
        QJsonObject{{"id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"}, {"category", "Transport"}},
        QJsonObject{{"id", food.toString(QUuid::WithoutBraces)}, {"category", "groceries"}},
        QJsonObject{{"id", food.toString(QUuid::WithoutBraces)}, {"category", "Pets"}},
        QJsonObject{{"id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}, {"category", "Groceries"}},
        QJsonObject{{"id", "not-a-uuid"}, {"category", "Groceries"}},
        QJsonObject{{"id", 5}, {"category", "Groceries"}},
        QJsonObject{{"id", stray.toString(QUuid::WithoutBraces)}, {"category", "Groceries"}},
        QJsonObject{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"}, {"category", "Groceries"}},
    };
    openai.reply(200, openAIText(QString::fromUtf8(json({{"assignments", assignments}}))));

    const QList<AIService::CategorizeRow> rows{{fuel, "Fuel stop", "diesel", 40}, {food, "Market", "", 12.345}};
    const QStringList categories{"Groceries", "Transport"};
    Outcome<QHash<QUuid, QString>> out;
    AIService::categorizeBatch(rows, categories, "gpt-4o", keys, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    // The later assignment of an id wins; ids no row carried are kept like any other.
    EXPECT_EQ(out.value(), (QHash<QUuid, QString>{{fuel, "Groceries"}, {stray, "Groceries"}}));

    const QJsonArray messages = bodyOf(openai.lastRequest())["messages"].toArray();
    EXPECT_EQ(messages[1].toObject()["content"].toString(),
              "1B4E28BA-2FA1-11D2-883F-0016D3CCA427 | Fuel stop | diesel | 40.00\n"
              "6F9619FF-8B86-D011-B42D-00C04FC964FF | Market |  | 12.35");
    EXPECT_EQ(messages[0].toObject()["content"].toString(),
              AIService::jsonSystem("You categorize expense transactions. Choose the single best category for each "
                                    "row from this list ONLY: Groceries, Transport. Each input row is: id | merchant "
                                    "| note | amount. Return an assignment for every id.",
                                    aitasks::categorizationSchema()));
    EXPECT_EQ(bodyOf(openai.lastRequest())["max_tokens"], 4000);
}

TEST_F(CategorizeTest, NoRowsMeansNoRequest)
{
    Outcome<QHash<QUuid, QString>> out;
    AIService::categorizeBatch({}, {"Groceries"}, "claude-opus-4-8", keys, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok());
    EXPECT_TRUE(out.value().isEmpty());
    EXPECT_TRUE(anthropic.requests().isEmpty());
}

TEST_F(CategorizeTest, TopLevelShapeIsStrict)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(aitasks::readAssignments(R"({"assignments":[]})", {"A"}).ok());
    EXPECT_TRUE(
        aitasks::readAssignments(R"({"assignments":[{"id":")" + id + R"(","category":"A"}]})", {}).value().isEmpty());
    for (const QString reply : {R"({"assignments":{}})", R"({"other":[]})", R"({"assignments":["x"]})", "[]", "no"})
        EXPECT_TRUE(AIError::is(aitasks::readAssignments(reply, {"A"}).error(), AIError::Malformed))
            << reply.toStdString();
}

class StatementTest : public AIServiceTest
{
protected:
    ScopedClock clock{kNow};
    AIService::Keys keys{"sk-ant-key", "sk-openai-key", "AIza-google-key"};
};

TEST_F(StatementTest, SendsTheStatementWithItsSchemaAndMapsRows)
{
    const QJsonArray rows{
        QJsonObject{{"date", "2024-12-03"},
                    {"payee", "Naro Kelvu"},
                    {"category", "Transfers"},
                    {"amount", 50},
                    {"currency", " ghs "},
                    {"type", "Expense"},
                    {"note", "Transfer to"}},
        QJsonObject{
            {"date", "12/03/2024"}, {"payee", "Cash In"}, {"amount", 100}, {"currency", ""}, {"type", "Income"}},
        QJsonObject{{"date", "someday"}, {"amount", 1.5}, {"type", "income"}, {"currency", "\t"}},
        QJsonObject{{"amount", 0}},
        QJsonObject{{"amount", -3}},
        QJsonObject{{"amount", "7"}},
        QJsonObject{},
    };
    const QJsonObject reply{{"bank", "MTN MoMo"}, {"matched_account", "Nowhere wallet"}, {"transactions", rows}};
    anthropic.reply(200, anthropicText(QString::fromUtf8(json(reply))));

    Outcome<AIService::StatementRead> out;
    AIService::parseStatement("statement text", {"MoMo", "Cash"}, {"Food"}, {"Salary"}, "USD", "claude-sonnet-4-6",
                              keys, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    const AIService::StatementRead& read = out.value();
    EXPECT_EQ(read.bankGuess, "MTN MoMo");
    EXPECT_EQ(read.accountGuess, "Nowhere wallet");
    ASSERT_EQ(read.transactions.size(), 3);
    EXPECT_EQ(read.transactions[0].currency, "GHS");
    EXPECT_EQ(read.transactions[0].date, kMidnight);
    EXPECT_EQ(read.transactions[0].category, "Transfers");
    EXPECT_EQ(read.transactions[1].currency, "USD");
    EXPECT_EQ(read.transactions[1].date, kMidnight); // month first
    EXPECT_EQ(read.transactions[1].type, TxType::Income);
    EXPECT_EQ(read.transactions[1].category, "Other");
    EXPECT_EQ(read.transactions[2].date, kNow);
    EXPECT_EQ(read.transactions[2].type, TxType::Expense);
    EXPECT_EQ(read.transactions[2].currency, "USD");

    const QJsonObject body = bodyOf(anthropic.lastRequest());
    EXPECT_EQ(body["max_tokens"], 8000);
    EXPECT_EQ(body["output_config"].toObject()["format"].toObject()["schema"].toObject(), aitasks::statementSchema());
    const QString system = body["system"].toString();
    EXPECT_TRUE(system.startsWith("You parse a bank or mobile-money statement (any provider). Identify the "
                                  "bank/wallet name, and which of the user's existing accounts this statement most "
                                  "likely belongs to — pick from: MoMo, Cash — return that exact name"));
    EXPECT_TRUE(system.contains("(use \"\" if it is the base currency USD), type (Expense"));
    EXPECT_TRUE(system.contains("\n- For EXPENSES pick a category from: Food.\n- For INCOME pick a category from: "
                                "Salary.\n\nMobile-money context"));
    EXPECT_TRUE(system.endsWith("Do not invent transactions. Today is 2024-12-20."));
}

TEST_F(StatementTest, EmptyListsAndLongText)
{
    const QString system = aitasks::statementSystem({}, {}, {}, "GHS", "2024-12-20");
    EXPECT_TRUE(system.contains("pick from: (none yet) — return"));
    EXPECT_TRUE(system.contains("For EXPENSES pick a category from: .\n- For INCOME pick a category from: Other.\n"));

    openai.reply(200, openAIText(R"({"bank":"B","transactions":"none"})"));
    Outcome<AIService::StatementRead> out;
    AIService::parseStatement(QString(80001, 'x'), {}, {}, {}, "GHS", "gpt-4o", keys, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok());
    EXPECT_EQ(out.value().bankGuess, "B");
    EXPECT_EQ(out.value().accountGuess, "");
    EXPECT_TRUE(out.value().transactions.isEmpty());
    const QJsonArray messages = bodyOf(openai.lastRequest())["messages"].toArray();
    EXPECT_EQ(messages[1].toObject()["content"].toString(), QString(80000, 'x') + "\n…(truncated)…");
}

TEST_F(StatementTest, SystemTextIsExact)
{
    EXPECT_EQ(aitasks::statementSystem({"MoMo", "Cash"}, {"Food", "Transport"}, {"Salary"}, "USD", "2024-12-20"),
              QStringLiteral(
                  "You parse a bank or mobile-money statement (any provider). Identify the bank/wallet name, and "
                  "which of the user's existing accounts this statement most likely belongs to — pick from: MoMo, "
                  "Cash — return that exact name in matched_account, or \"\" if none fit.\n\nExtract EVERY individual "
                  "transaction. For each: date (convert any format — dd/MM/yyyy, dd-MMM-yyyy, DD/MM/YY — to "
                  "yyyy-MM-dd), payee/description, a POSITIVE amount, currency ISO code (use \"\" if it is the base "
                  "currency USD), type (Expense for debits/withdrawals/payments/transfers out, Income for "
                  "credits/deposits/transfers in), a short note, and a category.\n- For EXPENSES pick a category "
                  "from: Food, Transport.\n- For INCOME pick a category from: Salary.\n\nMobile-money context "
                  "(common in Ghana): providers include MTN MoMo / MoMo, Telecel Cash (formerly Vodafone Cash), "
                  "AirtelTigo Money, and bank wallets like GhanaPay. Each cash-out, transfer or payment often has "
                  "a separate CHARGE/FEE line — record each fee as its own Expense transaction. \"Cash "
                  "In\"/\"Received\"/\"Reversal credit\" are Income; \"Cash Out\"/\"Payment\"/\"Transfer "
                  "to\"/\"Airtime\" are "
                  "Expenses. Clean up payee names (e.g. \"PYMT TO NARO KELVU 024...\" → \"Naro Kelvu\").\n\nIGNORE "
                  "non-transaction rows: opening/closing/running balance, statement summaries, headers, page "
                  "totals. Do not invent transactions. Today is 2024-12-20."));
}

TEST_F(StatementTest, ReplyShapes)
{
    const auto mixed =
        aitasks::readStatement(R"({"bank":"X","matched_account":"Y","transactions":[{"amount":5},"s"]})", "USD");
    ASSERT_TRUE(mixed.ok());
    EXPECT_TRUE(mixed.value().transactions.isEmpty());
    EXPECT_EQ(mixed.value().bankGuess, "X");
    EXPECT_EQ(mixed.value().accountGuess, "Y");
    // A number too large to be finite never becomes a transaction.
    const auto huge = aitasks::readStatement(R"({"transactions":[{"amount":1e999}]})", "USD");
    EXPECT_TRUE(!huge.ok() || huge.value().transactions.isEmpty());
    for (const QString reply : {"[]", R"({"bank":"X")", "", "prose only"})
        EXPECT_TRUE(AIError::is(aitasks::readStatement(reply, "USD").error(), AIError::Malformed));
}

class SheetTest : public AIServiceTest
{
protected:
    ScopedClock clock{kNow};
    AIService::Keys keys{"sk-ant-key", "sk-openai-key", "AIza-google-key"};
};

TEST_F(SheetTest, ExportAddressOfASharedSheet)
{
    struct Case
    {
        QString link;
        std::optional<QString> expected; // encoded path and query
    };
    const QList<Case> cases{
        {"https://docs.google.com/spreadsheets/d/ABC123/edit#gid=42",
         "/spreadsheets/d/ABC123/export?format=csv&gid=42"},
        {"https://docs.google.com/spreadsheets/d/ABC123/edit", "/spreadsheets/d/ABC123/export?format=csv&gid=0"},
        {"https://docs.google.com/spreadsheets/d/ABC123/edit?gid=x1", "/spreadsheets/d/ABC123/export?format=csv&gid=0"},
        {"https://docs.google.com/spreadsheets/d/ABC123?usp=sharing",
         "/spreadsheets/d/ABC123%3Fusp%3Dsharing/export?format=csv&gid=0"},
        {"docs.google.com/spreadsheets/d/a b/edit?gid=7&x", "/spreadsheets/d/a%20b/export?format=csv&gid=7"},
        {"https://example.com/spreadsheets/d/ABC/edit", std::nullopt},
        {"https://docs.google.com/spreadsheets/u/0/", std::nullopt},
        {"https://docs.google.com/spreadsheets/d//edit", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = AIService::googleSheetCSVURL(c.link);
        if (!c.expected) {
            EXPECT_FALSE(url) << c.link.toStdString();
            continue;
        }
        ASSERT_TRUE(url) << c.link.toStdString();
        EXPECT_EQ(url->toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority), *c.expected)
            << c.link.toStdString();
        EXPECT_EQ(url->port(), QUrl(sheets.baseUrl()).port());
    }
}

TEST_F(SheetTest, DownloadsTheExportOrExplainsSharing)
{
    sheets.reply(200, "Item,Amount\nRent,1200\n", "text/csv");
    Outcome<QString> ok;
    AIService::fetchText(*AIService::googleSheetCSVURL("https://docs.google.com/spreadsheets/d/DOC/edit#gid=3"),
                         &context, ok.completion());
    ASSERT_TRUE(ok.wait());
    ASSERT_TRUE(ok.result->ok());
    EXPECT_EQ(ok.value(), "Item,Amount\nRent,1200\n");
    EXPECT_EQ(sheets.lastRequest().method, "GET");
    EXPECT_EQ(sheets.lastRequest().target, "/spreadsheets/d/DOC/export?format=csv&gid=3");

    sheets.reply(403, "<html>denied</html>", "text/html");
    Outcome<QString> denied;
    AIService::fetchText(*AIService::googleSheetCSVURL("https://docs.google.com/spreadsheets/d/DOC/edit"), &context,
                         denied.completion());
    ASSERT_TRUE(denied.wait());
    EXPECT_TRUE(AIError::is(denied.error(), AIError::Http));
    EXPECT_EQ(denied.error().message, "AI service error (403): Could not read the sheet. Make sure it's shared as "
                                      "'anyone with the link can view'.");
}

TEST_F(SheetTest, DownloadFollowsTheExportRedirect)
{
    // The service answers an export with a redirect to where the file is served.
    sheets.reply(307, "", "text/html\r\nLocation: /served/export.csv");
    FakeHttpServer::Reply served;
    served.contentType = "text/csv";
    served.chunks = {"Item,Amount\n"};
    sheets.enqueue(served);
    Outcome<QString> out;
    AIService::fetchText(*AIService::googleSheetCSVURL("https://docs.google.com/spreadsheets/d/DOC/edit"), &context,
                         out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    EXPECT_EQ(out.value(), "Item,Amount\n");
    ASSERT_EQ(sheets.requests().size(), 2);
    EXPECT_EQ(sheets.lastRequest().target, "/served/export.csv");
}

TEST_F(SheetTest, UnderstandingMapsBudgetsAndTransactions)
{
    const QJsonObject reply{
        {"summary", "Monthly plan"},
        {"budgets",
         QJsonArray{QJsonObject{
                        {"category", "  Rent\t"}, {"subcategory", " Flat "}, {"monthly_limit", 1200}, {"note", "home"}},
                    QJsonObject{{"category", "   "}, {"monthly_limit", 5}},
                    QJsonObject{{"category", "Food"}, {"monthly_limit", 0}}, QJsonObject{{"category", "Fun"}},
                    QJsonObject{{"category", "Huge"}, {"monthly_limit", 1e308 * 10}}}},
        {"transactions",
         QJsonArray{QJsonObject{{"date", "2024-12-03"}, {"amount", 30}, {"type", "Transfer"}, {"payee", "Bus"}},
                    QJsonObject{{"amount", -1}}}},
    };
    const QString rawText = QString(40001, 'y');
    anthropic.reply(200, anthropicText(QString::fromUtf8(json(reply))));
    Outcome<AIService::SheetUnderstanding> out;
    AIService::makeSenseOfSheet(rawText, {"Rent", "Food"}, "GHS", "unknown-model", keys, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    const auto& sheet = out.value();
    EXPECT_EQ(sheet.summary, "Monthly plan");
    ASSERT_EQ(sheet.budgets.size(), 1);
    EXPECT_EQ(sheet.budgets[0].category, "Rent");
    EXPECT_EQ(sheet.budgets[0].subcategory, " Flat ");
    EXPECT_EQ(sheet.budgets[0].monthlyLimit, 1200);
    EXPECT_EQ(sheet.budgets[0].note, "home");
    EXPECT_FALSE(sheet.budgets[0].rollover);
    ASSERT_EQ(sheet.transactions.size(), 1);
    EXPECT_EQ(sheet.transactions[0].type, TxType::Expense);
    EXPECT_EQ(sheet.transactions[0].category, "Other");
    EXPECT_EQ(sheet.transactions[0].currency, "GHS");
    EXPECT_EQ(sheet.transactions[0].date, kMidnight);

    // A model outside the catalogue is served by Anthropic.
    const QJsonObject body = bodyOf(anthropic.lastRequest());
    EXPECT_EQ(body["model"], "unknown-model");
    EXPECT_EQ(body["max_tokens"], 8000);
    EXPECT_EQ(body["messages"].toArray()[0].toObject()["content"].toString(), QString(40000, 'y') + "\n…(truncated)…");
    EXPECT_EQ(body["system"].toString(),
              "You are a financial-data interpreter. The user pastes a spreadsheet (CSV/TSV) of their finances. "
              "Figure out what it represents and produce: (1) a short plain-English summary of what the sheet "
              "contains; (2) monthly BUDGETS implied by it — map each line to a category, prefer these existing "
              "categories where they fit: Rent, Food. Use a subcategory when the sheet has a finer breakdown. "
              "monthly_limit must be a monthly figure in GHS (convert annual→/12, weekly→×52/12). Put a short note "
              "describing what each budget is for. (3) Any concrete dated TRANSACTIONS present (leave empty if it's "
              "only budget targets). Today is 2024-12-20. Use empty strings for unknown text fields and omit nothing "
              "required.");
}

TEST_F(SheetTest, BadListsAreEmptyButABadTopLevelFails)
{
    const auto lenient = aitasks::readSheet(R"({"budgets":[1],"transactions":{}})", "GHS");
    ASSERT_TRUE(lenient.ok());
    EXPECT_EQ(lenient.value().summary, "");
    EXPECT_TRUE(lenient.value().budgets.isEmpty());
    EXPECT_TRUE(lenient.value().transactions.isEmpty());
    EXPECT_TRUE(AIError::is(aitasks::readSheet(R"({"summary":"cut sh)", "GHS").error(), AIError::Malformed));
}

class CompleteAnyTest : public AIServiceTest
{
};

TEST_F(CompleteAnyTest, RoutesByModelAndNeverFallsBack)
{
    AIService::Keys keys{"sk-ant-key", "sk-openai-key", "AIza-google-key"};
    anthropic.reply(200, anthropicText("  Anthropic text  "));
    openai.replyStream({"data: {\"choices\":[{\"delta\":{\"content\":\"Open\"}}]}\n\n",
                        "data: {\"choices\":[{\"delta\":{\"content\":\"AI\"}}]}\n\ndata: [DONE]\n\n"});
    gemini.replyStream({"data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"Gem\"},{\"text\":\"ini\"}]},"
                        "\"finishReason\":\"STOP\"}]}\n\n"});

    Outcome<QString> a, o, g;
    AIService::completeAny("p", "s", "gpt-4", keys, 200, &context, a.completion());
    AIService::completeAny("p", "s", "gpt-4o", keys, 1000, &context, o.completion());
    AIService::completeAny("p", "s", "gemini-1.5-pro", keys, 2500, &context, g.completion());
    ASSERT_TRUE(a.wait() && o.wait() && g.wait());
    EXPECT_EQ(a.value(), "  Anthropic text  ");
    EXPECT_EQ(o.value(), "OpenAI");
    EXPECT_EQ(g.value(), "Gemini");
    EXPECT_EQ(bodyOf(anthropic.lastRequest())["max_tokens"], 200);
    EXPECT_FALSE(bodyOf(anthropic.lastRequest()).contains("output_config"));
    const QJsonArray openAIMessages = bodyOf(openai.lastRequest())["messages"].toArray();
    EXPECT_EQ(openAIMessages, (QJsonArray{QJsonObject{{"role", "system"}, {"content", "s"}},
                                          QJsonObject{{"role", "user"}, {"content", "p"}}}));
    EXPECT_EQ(bodyOf(openai.lastRequest())["max_tokens"], 1000);
    EXPECT_FALSE(bodyOf(gemini.lastRequest()).contains("generationConfig"));

    keys.google.clear();
    Outcome<QString> missing;
    AIService::completeAny("p", "s", "gemini-2.0-flash", keys, 100, &context, missing.completion());
    ASSERT_TRUE(missing.wait());
    EXPECT_TRUE(AIError::is(missing.error(), AIError::NoKey));
    EXPECT_EQ(gemini.requests().size(), 1);
    EXPECT_EQ(anthropic.requests().size(), 1);
    EXPECT_EQ(openai.requests().size(), 1);
}

// Every AI reader that yields an amount leaves out one no amount can be: it would enter the
// ledger (or a budget) and turn every total it joins into an infinity.
TEST(AbsurdAmounts, AreLeftOutOfEveryReply)
{
    struct Case
    {
        const char* amount;
        bool kept;
    };
    const Case cases[] = {
        {"1.7e308", false}, {"1e300", false}, {"1e13", false}, {"1.0000001e12", false}, {"1e12", true}, {"12.5", true},
    };
    for (const Case& c : cases) {
        const QString n = QString::fromLatin1(c.amount);
        const auto statement =
            aitasks::readStatement(QStringLiteral(R"({"transactions":[{"payee":"P","amount":%1}]})").arg(n), "USD");
        ASSERT_TRUE(statement.ok()) << c.amount;
        EXPECT_EQ(statement.value().transactions.size(), c.kept ? 1 : 0) << c.amount;

        const auto sheet = aitasks::readSheet(
            QStringLiteral(R"({"budgets":[{"category":"Food","monthly_limit":%1}],"transactions":[{"amount":%1}]})")
                .arg(n),
            "USD");
        ASSERT_TRUE(sheet.ok()) << c.amount;
        EXPECT_EQ(sheet.value().budgets.size(), c.kept ? 1 : 0) << c.amount;
        EXPECT_EQ(sheet.value().transactions.size(), c.kept ? 1 : 0) << c.amount;

        EXPECT_EQ(aitasks::readQuickAdd(QStringLiteral(R"({"payee":"P","amount":%1})").arg(n), "USD").ok(), c.kept)
            << c.amount;

        const QByteArray receipt =
            QJsonDocument(
                QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"},
                                                               {"text", QStringLiteral(R"({"amount":%1})").arg(n)}}}}})
                .toJson();
        EXPECT_EQ(aitasks::readReceiptResponse(receipt).ok(), c.kept) << c.amount;
    }
}
