#include "AITestSupport.h"
#include "HugeText.h"
#include "ScopedZone.h"

#include "core/ai/AITasks.h"
#include "core/model/Clock.h"

#include <QJsonArray>

#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kReceiptNow(QDate(2024, 6, 15), QTime(10, 30), QTimeZone::utc());

QByteArray geminiText(const QString& text)
{
    return json({{"candidates", QJsonArray{QJsonObject{
                                    {"content", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", text}}}}}}}}}});
}

const QString kCafeReply =
    R"({"payee":"Cafe","amount":12,"category":"Dining","type":"Expense","date":"2024-06-15","note":""})";

} // namespace

class QuickAddTest : public AIServiceTest
{
protected:
    ScopedClock clock{kReceiptNow};
    AIService::Keys keys{"sk-ant-key", "sk-openai-key", "AIza-google-key"};
    QStringList expense{"Groceries", "Dining"};
    QStringList income{"Salary"};

    Outcome<Transaction> run(const QString& model)
    {
        Outcome<Transaction> out;
        AIService::parseQuickAdd("spent 12 on lunch", model, keys, expense, income, "GHS", &context, out.completion());
        EXPECT_TRUE(out.wait());
        return out;
    }
};

TEST_F(QuickAddTest, AnthropicGetsTheSchemaAsStructuredOutput)
{
    anthropic.reply(200, anthropicText(kCafeReply));
    const Outcome<Transaction> out = run("claude-haiku-4-5");
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    const Transaction& tx = out.value();
    EXPECT_EQ(tx.payee, "Cafe");
    EXPECT_EQ(tx.amount, 12);
    EXPECT_EQ(tx.category, "Dining");
    EXPECT_EQ(tx.type, TxType::Expense);
    EXPECT_EQ(tx.currency, "GHS");
    EXPECT_EQ(tx.date, QDateTime(QDate(2024, 6, 15), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(tx.subcategory, "");
    EXPECT_FALSE(tx.accountID);
    EXPECT_FALSE(tx.cleared);

    ASSERT_EQ(anthropic.requests().size(), 1);
    const QJsonObject body = bodyOf(anthropic.lastRequest());
    EXPECT_EQ(body["max_tokens"], 500);
    EXPECT_EQ(body["model"], "claude-haiku-4-5");
    EXPECT_EQ(body["messages"].toArray(),
              (QJsonArray{QJsonObject{{"role", "user"}, {"content", "spent 12 on lunch"}}}));
    EXPECT_EQ(body["output_config"].toObject()["format"].toObject()["schema"].toObject(), AIService::quickAddSchema());
    EXPECT_EQ(body["system"].toString(),
              QStringLiteral(
                  "You convert a natural-language description of a financial transaction into JSON. Today's date is "
                  "2024-06-15. Resolve relative dates like \"yesterday\" or \"last Friday\". Pick category from: "
                  "Groceries, Dining for expenses, or Salary for income. For expenses, \"payee\" is the "
                  "merchant/where it was spent; for income it's the payer/source. Amount is always positive. If no "
                  "date is mentioned use today."));
}

TEST_F(QuickAddTest, OpenAIAndGeminiGetTheSchemaAsText)
{
    openai.reply(200, openAIText("```json\n" + kCafeReply + "\n```"));
    gemini.reply(200, geminiText(kCafeReply));
    const QString expectedSystem =
        AIService::jsonSystem(aitasks::quickAddSystem("2024-06-15", expense, income), AIService::quickAddSchema());
    ASSERT_TRUE(expectedSystem.endsWith(
        R"({"additionalProperties":false,"properties":{"amount":{"type":"number"},"category":{"type":"string"},)"
        R"("date":{"description":"yyyy-MM-dd","type":"string"},"note":{"type":"string"},"payee":{"type":"string"},)"
        R"("type":{"enum":["Expense","Income"],"type":"string"}},)"
        R"("required":["payee","amount","category","type","date","note"],"type":"object"})"));

    const Outcome<Transaction> viaOpenAI = run("gpt-4o-mini");
    ASSERT_TRUE(viaOpenAI.result->ok());
    EXPECT_EQ(viaOpenAI.value().payee, "Cafe");
    const QJsonObject openAIBody = bodyOf(openai.lastRequest());
    EXPECT_EQ(openAIBody["messages"].toArray()[0].toObject()["content"].toString(), expectedSystem);
    EXPECT_EQ(openAIBody["max_tokens"], 500);
    EXPECT_EQ(openai.lastRequest().header("authorization"), "Bearer sk-openai-key");

    const Outcome<Transaction> viaGemini = run("gemini-2.0-flash");
    ASSERT_TRUE(viaGemini.result->ok());
    EXPECT_EQ(viaGemini.value().amount, 12);
    const QJsonObject geminiBody = bodyOf(gemini.lastRequest());
    EXPECT_EQ(geminiBody["system_instruction"].toObject()["parts"].toArray()[0].toObject()["text"].toString(),
              expectedSystem);
    EXPECT_EQ(geminiBody["generationConfig"].toObject()["maxOutputTokens"], 500);
    EXPECT_EQ(gemini.lastRequest().header("x-goog-api-key"), "AIza-google-key");
    EXPECT_TRUE(anthropic.requests().isEmpty());
}

TEST_F(QuickAddTest, EmptyKeyOfTheChosenProviderFailsWithoutRequest)
{
    keys.openai.clear();
    const Outcome<Transaction> out = run("gpt-4o");
    EXPECT_TRUE(AIError::is(out.error(), AIError::NoKey));
    EXPECT_TRUE(openai.requests().isEmpty());
    EXPECT_TRUE(anthropic.requests().isEmpty());
}

TEST_F(QuickAddTest, ReplyMapping)
{
    struct Case
    {
        const char* name;
        QString reply;
        TxType type;
        QString category;
        QDateTime date;
    };
    const QDateTime midnight(QDate(2024, 6, 14), QTime(0, 0), QTimeZone::utc());
    const QList<Case> cases{
        {"Income", R"({"amount":5,"type":"Income","date":"2024-06-14","category":"Salary"})", TxType::Income, "Salary",
         midnight},
        {"lower-case income", R"({"amount":5,"type":"income","date":"2024-06-14"})", TxType::Expense, "Other",
         midnight},
        {"Transfer", R"({"amount":5,"type":"Transfer","category":"Unknown cat"})", TxType::Expense, "Unknown cat",
         kReceiptNow},
        {"words for a date", R"({"amount":5,"date":"next week","category":7})", TxType::Expense, "Other", kReceiptNow},
        {"slashed date", R"({"amount":5,"date":"05/03/2024"})", TxType::Expense, "Other", kReceiptNow},
    };
    for (const Case& c : cases) {
        const Result<Transaction> result = aitasks::readQuickAdd(c.reply, "EUR");
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value().type, c.type) << c.name;
        EXPECT_EQ(result.value().category, c.category) << c.name;
        EXPECT_EQ(result.value().date, c.date) << c.name;
        EXPECT_EQ(result.value().currency, "EUR") << c.name;
    }
}

// A day the data file cannot hold (years 1 to 9999 in UTC) would make every later save fail; the
// entry is dated now instead, as for a date the reply does not give.
TEST_F(QuickAddTest, DaysTheDataFileCannotHoldBecomeNow)
{
    ScopedZone tokyo("Asia/Tokyo"); // the first of year 1 begins in year 0 in UTC
    const auto quick = aitasks::readQuickAdd(R"({"amount":5,"date":"0001-01-01"})", "EUR");
    ASSERT_TRUE(quick.ok());
    EXPECT_EQ(quick.value().date, kReceiptNow);

    const auto statement =
        aitasks::readStatement(R"({"transactions":[{"amount":5,"date":"0001-01-01"},{"amount":6,"date":"03/5/-0244"},)"
                               R"({"amount":7,"date":"0001-01-02"}]})",
                               "EUR");
    ASSERT_TRUE(statement.ok());
    ASSERT_EQ(statement.value().transactions.size(), 3);
    EXPECT_EQ(statement.value().transactions[0].date, kReceiptNow);
    EXPECT_EQ(statement.value().transactions[1].date, kReceiptNow);
    EXPECT_EQ(statement.value().transactions[2].date.toUTC().date(), QDate(1, 1, 1));

    const auto receipt = aitasks::readReceiptResponse(anthropicText(R"({"amount":1,"date":"0001-01-01"})"));
    ASSERT_TRUE(receipt.ok());
    EXPECT_FALSE(receipt.value().date);
}

TEST_F(QuickAddTest, UnusableAmountsFail)
{
    // A quick-add entry is stored as a positive magnitude: zero, negative and non-finite amounts
    // are refused rather than saved with the wrong sign.
    for (const QString reply : {R"({"amount":"5"})", R"({"amount":-5})", R"({"amount":0})", R"({"amount":1e999})",
                                R"({"payee":"x"})", R"([{"amount":5}])", "not json", ""}) {
        const Result<Transaction> result = aitasks::readQuickAdd(reply, "EUR");
        ASSERT_FALSE(result.ok()) << reply.toStdString();
        EXPECT_TRUE(AIError::is(result.error(), AIError::Malformed)) << reply.toStdString();
    }
}

// An answer may put megabytes into one text; the transaction keeps only its start, so the ledger
// that shows it stays responsive.
TEST_F(QuickAddTest, AHugeTextOfTheAnswerKeepsOnlyItsStart)
{
    const struct
    {
        const char* field;
        QString Transaction::*member;
    } fields[] = {{"payee", &Transaction::payee}, {"category", &Transaction::category}, {"note", &Transaction::note}};
    for (const auto& f : fields) {
        const QString huge = hugeText(QStringLiteral("Quick %1").arg(QLatin1String(f.field)));
        QJsonObject answer{{"amount", 12}, {"type", "Expense"}, {"date", "2024-06-15"}};
        answer.insert(QLatin1String(f.field), huge);
        anthropic.reply(200, anthropicText(QString::fromUtf8(json(answer))));
        const Outcome<Transaction> out = run("claude-haiku-4-5");
        ASSERT_TRUE(out.result->ok()) << f.field;
        EXPECT_TRUE(isKeptStart(out.value().*f.member, huge)) << f.field;
        EXPECT_EQ(out.value().amount, 12) << f.field;
    }
}

class ReceiptTest : public AIServiceTest
{
protected:
    ScopedClock clock{kReceiptNow};
};

TEST_F(ReceiptTest, SendsTheImageWithTheReceiptSchema)
{
    anthropic.reply(200, anthropicText(R"({"payee":"Shell","amount":40.5,"date":"2024-03-05","note":"diesel"})"));
    const QByteArray image("\x89PNG\r\n\x1a\n-bytes-", 16);
    Outcome<AIService::ReceiptRead> out;
    AIService::readReceipt(image, "image/png", "gpt-4o", "sk-ant-key", &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    EXPECT_EQ(out.value().payee, "Shell");
    EXPECT_EQ(out.value().amount, 40.5);
    EXPECT_EQ(out.value().date, QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(out.value().note, "diesel");

    const auto& request = anthropic.lastRequest();
    EXPECT_EQ(request.target, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-key");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), QStringList({"max_tokens", "messages", "model", "output_config", "system"}));
    EXPECT_EQ(body["model"], "gpt-4o"); // sent as it is, whatever its provider
    EXPECT_EQ(body["max_tokens"], 800);
    EXPECT_EQ(body["system"], "You read receipts. Extract the merchant name, the TOTAL amount paid (a number), the "
                              "date (yyyy-MM-dd), and a short note of key items. Today is 2024-06-15.");
    EXPECT_EQ(body["output_config"].toObject(),
              (QJsonObject{{"format", QJsonObject{{"type", "json_schema"}, {"schema", aitasks::receiptSchema()}}}}));
    const QJsonArray content = body["messages"].toArray()[0].toObject()["content"].toArray();
    EXPECT_EQ(content[0].toObject(),
              (QJsonObject{{"type", "image"},
                           {"source", QJsonObject{{"type", "base64"},
                                                  {"media_type", "image/png"},
                                                  {"data", QString::fromLatin1(image.toBase64())}}}}));
    EXPECT_EQ(content[1].toObject(),
              (QJsonObject{{"type", "text"}, {"text", "Extract the transaction details from this receipt."}}));
    EXPECT_EQ(aitasks::receiptSchema()["required"].toArray(), (QJsonArray{"payee", "amount", "date", "note"}));
}

TEST_F(ReceiptTest, ReplyShapes)
{
    auto read = [](const QString& text) { return aitasks::readReceiptResponse(anthropicText(text)); };
    EXPECT_EQ(read(R"({"amount":1,"date":"03/05/2024"})").value().date,
              QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(read(R"({"amount":1,"date":"yesterday"})").value().date);
    EXPECT_FALSE(read(R"({"amount":1,"date":20240305})").value().date);
    EXPECT_EQ(read(R"({"amount":1,"payee":5})").value().payee, "");

    for (const QByteArray& body :
         {anthropicText(R"({"amount":"23.40"})"), anthropicText(R"({"payee":"x"})"), anthropicText("not json"),
          anthropicText(R"({"amount":1e999})"), QByteArray(R"({"content":[{"type":"image"}]})"),
          QByteArray(R"({"content":"text"})"), QByteArray("[]")}) {
        const auto result = aitasks::readReceiptResponse(body);
        EXPECT_TRUE(!result.ok() && AIError::is(result.error(), AIError::Malformed)) << body.toStdString();
    }
}

TEST_F(ReceiptTest, FailuresOfTheService)
{
    Outcome<AIService::ReceiptRead> noKey;
    AIService::readReceipt("img", "image/jpeg", "m", "", &context, noKey.completion());
    ASSERT_TRUE(noKey.wait());
    EXPECT_TRUE(AIError::is(noKey.error(), AIError::NoKey));
    EXPECT_TRUE(anthropic.requests().isEmpty());

    anthropic.reply(413, R"({"type":"error","error":{"type":"request_too_large","message":"Image too large"}})");
    Outcome<AIService::ReceiptRead> tooBig;
    AIService::readReceipt("img", "image/jpeg", "m", "sk-ant-key", &context, tooBig.completion());
    ASSERT_TRUE(tooBig.wait());
    EXPECT_EQ(tooBig.error().message, "AI service error (413): Image too large");
}

TEST_F(ReceiptTest, AHugeTextOfTheAnswerKeepsOnlyItsStart)
{
    const struct
    {
        const char* field;
        QString AIService::ReceiptRead::*member;
    } fields[] = {{"payee", &AIService::ReceiptRead::payee}, {"note", &AIService::ReceiptRead::note}};
    for (const auto& f : fields) {
        const QString huge = hugeText(QStringLiteral("Receipt %1").arg(QLatin1String(f.field)));
        QJsonObject answer{{"amount", 40.5}, {"date", "2024-03-05"}};
        answer.insert(QLatin1String(f.field), huge);
        anthropic.reply(200, anthropicText(QString::fromUtf8(json(answer))));
        Outcome<AIService::ReceiptRead> out;
        AIService::readReceipt("img", "image/jpeg", "claude-haiku-4-5", "sk-ant-key", &context, out.completion());
        ASSERT_TRUE(out.wait()) << f.field;
        ASSERT_TRUE(out.result->ok()) << f.field;
        EXPECT_TRUE(isKeptStart(out.value().*f.member, huge)) << f.field;
        EXPECT_EQ(out.value().amount, 40.5) << f.field;
    }
}
