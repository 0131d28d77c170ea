#include "AITestSupport.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray openAIChunk(const QJsonValue& content)
{
    QJsonObject delta;
    if (!content.isUndefined())
        delta.insert("content", content);
    return "data: " + json({{"id", "c1"}, {"choices", QJsonArray{QJsonObject{{"index", 0}, {"delta", delta}}}}}) +
           "\n\n";
}

QByteArray geminiChunk(const QStringList& texts)
{
    QJsonArray parts;
    for (const QString& text : texts)
        parts.append(QJsonObject{{"text", text}});
    return "data: " +
           json({{"candidates",
                  QJsonArray{QJsonObject{{"content", QJsonObject{{"role", "model"}, {"parts", parts}}}}}}}) +
           "\r\n\r\n";
}

const QList<ChatMessage> kConversation{ChatMessage("user", "u1"), ChatMessage("assistant", "a1"),
                                       ChatMessage("system", "s1")};

} // namespace

class OpenAIClientTest : public AIServiceTest
{
};

TEST_F(OpenAIClientTest, StreamSendsSystemFirstAndMapsRoles)
{
    openai.replyStream({
        "data: " + json({{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"role", "assistant"}}}}}}}) + "\n\n",
        openAIChunk("He"),
        "data: {\"choices\":[]}\n\n",
        openAIChunk("llo"),
        openAIChunk(QJsonValue::Null),
        "data: " + json({{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{}}, {"finish_reason", "stop"}}}}}) +
            "\n\n",
        "data: [DONE]\n\n",
    });
    Outcome<QString> out;
    AIService::streamOpenAI(kConversation, "", "gpt-4o", "sk-openai-key", 8000, &context, out.onDelta(),
                            out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    EXPECT_EQ(out.value(), "Hello");
    EXPECT_EQ(out.deltas, QStringList({"He", "llo"}));

    const auto& request = openai.lastRequest();
    EXPECT_EQ(request.target, "/v1/chat/completions");
    EXPECT_EQ(request.header("authorization"), "Bearer sk-openai-key");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.target.contains("sk-openai-key"));
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), QStringList({"max_tokens", "messages", "model", "stream"}));
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["max_tokens"], 8000);
    EXPECT_EQ(body["messages"].toArray(), (QJsonArray{QJsonObject{{"role", "system"}, {"content", ""}},
                                                      QJsonObject{{"role", "user"}, {"content", "u1"}},
                                                      QJsonObject{{"role", "assistant"}, {"content", "a1"}},
                                                      QJsonObject{{"role", "user"}, {"content", "s1"}}}));
}

TEST_F(OpenAIClientTest, OneShotAsksForAJsonObjectAndCutsItOut)
{
    const QString content = "```json\n{\"amount\": 5}\n```";
    openai.reply(200, json({{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}}));
    Outcome<QString> out;
    AIService::completeOpenAIJSON("prompt", "sys", "gpt-4o-mini", "sk-o", 500, &context, out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok());
    EXPECT_EQ(out.value(), "{\"amount\": 5}");
    const QJsonObject body = bodyOf(openai.lastRequest());
    EXPECT_EQ(body.keys(), QStringList({"max_tokens", "messages", "model", "response_format"}));
    EXPECT_EQ(body["response_format"].toObject(), (QJsonObject{{"type", "json_object"}}));
    EXPECT_EQ(body["max_tokens"], 500);
    EXPECT_EQ(body["messages"].toArray(), (QJsonArray{QJsonObject{{"role", "system"}, {"content", "sys"}},
                                                      QJsonObject{{"role", "user"}, {"content", "prompt"}}}));
}

TEST_F(OpenAIClientTest, OneShotWithoutStringContentIsMalformed)
{
    const QList<QByteArray> bodies{
        json({{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", QJsonValue::Null}}}}}}}),
        json({{"choices", QJsonArray{}}}),
        json({{"choices", QJsonArray{"text"}}}),
        "not json",
    };
    for (const QByteArray& body : bodies) {
        openai.reply(200, body);
        Outcome<QString> out;
        AIService::completeOpenAIJSON("p", "s", "gpt-4o", "sk-o", 5, &context, out.completion());
        ASSERT_TRUE(out.wait());
        EXPECT_TRUE(AIError::is(out.error(), AIError::Malformed)) << body.toStdString();
    }
}

TEST_F(OpenAIClientTest, ErrorStatusCarriesTheServiceMessage)
{
    openai.reply(429, R"({"error":{"message":"Rate limit reached","type":"requests"}})");
    Outcome<QString> out;
    AIService::streamOpenAI({ChatMessage("user", "x")}, "", "gpt-4o", "sk-o", 5, &context, out.onDelta(),
                            out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(out.error().message, "AI service error (429): Rate limit reached");
}

class GeminiClientTest : public AIServiceTest
{
};

TEST_F(GeminiClientTest, StreamSendsConversationWithoutLimitAndReadsEveryTextPart)
{
    gemini.replyStream({
        geminiChunk({"Hel", "lo"}),
        "data: {\"candidates\":[]}\n\n",
        "data: " +
            json({{"candidates",
                   QJsonArray{QJsonObject{
                       {"content", QJsonObject{{"parts", QJsonArray{QJsonObject{{"inlineData", "x"}}}}}}}}}}) +
            "\n\n",
        geminiChunk({" world"}),
        "data: {\"candidates\":[{\"content\":{\"role\":\"model\",\"parts\":[]},\"finishReason\":\"STOP\"}]}\n\n",
        "data: [DONE]\n\n",
    });
    Outcome<QString> out;
    AIService::streamGemini(kConversation, "be kind", "gemini-2.0-flash", "AIza-secret-key", &context, out.onDelta(),
                            out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    EXPECT_EQ(out.value(), "Hello world");
    EXPECT_EQ(out.deltas, QStringList({"Hel", "lo", " world"}));

    const auto& request = gemini.lastRequest();
    EXPECT_EQ(request.target, "/v1beta/models/gemini-2.0-flash:streamGenerateContent?alt=sse");
    // The key travels in a header only.
    EXPECT_EQ(request.header("x-goog-api-key"), "AIza-secret-key");
    EXPECT_FALSE(request.target.contains("key"));
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), QStringList({"contents", "system_instruction"}));
    EXPECT_EQ(body["system_instruction"].toObject(),
              (QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", "be kind"}}}}}));
    const QJsonArray contents = body["contents"].toArray();
    ASSERT_EQ(contents.size(), 3);
    QStringList roles;
    for (const auto& c : contents)
        roles.append(c.toObject()["role"].toString());
    EXPECT_EQ(roles, QStringList({"user", "model", "user"}));
    EXPECT_EQ(contents[1].toObject()["parts"].toArray(), (QJsonArray{QJsonObject{{"text", "a1"}}}));
}

TEST_F(GeminiClientTest, OneShotJoinsPartsBeforeCuttingTheObject)
{
    gemini.reply(
        200, json({{"candidates",
                    QJsonArray{QJsonObject{{"content", QJsonObject{{"parts", QJsonArray{
                                                                                 QJsonObject{{"text", "Sure {"}},
                                                                                 QJsonObject{{"thought", true}},
                                                                                 QJsonObject{{"text", "\"a\":1} ok"}},
                                                                             }}}}}}}}));
    Outcome<QString> out;
    AIService::completeGeminiJSON("prompt", "sys", "gemini-1.5-pro", "AIza-secret-key", 2500, &context,
                                  out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok());
    EXPECT_EQ(out.value(), "{\"a\":1}");
    const auto& request = gemini.lastRequest();
    EXPECT_EQ(request.target, "/v1beta/models/gemini-1.5-pro:generateContent");
    EXPECT_EQ(request.header("x-goog-api-key"), "AIza-secret-key");
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), QStringList({"contents", "generationConfig", "system_instruction"}));
    EXPECT_EQ(body["generationConfig"].toObject(),
              (QJsonObject{{"responseMimeType", "application/json"}, {"maxOutputTokens", 2500}}));
    EXPECT_EQ(body["contents"].toArray(),
              (QJsonArray{QJsonObject{{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"text", "prompt"}}}}}}));
}

TEST_F(GeminiClientTest, OneShotShapes)
{
    struct Case
    {
        QByteArray body;
        std::optional<QString> text;
    };
    const QList<Case> cases{
        {json({{"candidates", QJsonArray{}}}), std::nullopt},
        {json({{"candidates", QJsonArray{QJsonObject{{"finishReason", "SAFETY"}}}}}), std::nullopt},
        {"<html>", std::nullopt},
        {json({{"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"parts", QJsonArray{}}}}}}}}), ""},
    };
    for (const Case& c : cases) {
        gemini.reply(200, c.body);
        Outcome<QString> out;
        AIService::completeGeminiJSON("p", "s", "gemini-2.0-flash", "AIza-secret-key", 5, &context, out.completion());
        ASSERT_TRUE(out.wait());
        if (c.text) {
            ASSERT_TRUE(out.result->ok()) << c.body.toStdString();
            EXPECT_EQ(out.value(), *c.text);
        } else {
            EXPECT_TRUE(AIError::is(out.error(), AIError::Malformed)) << c.body.toStdString();
        }
    }
}

TEST_F(GeminiClientTest, ModelIdIsEncodedIntoThePath)
{
    gemini.reply(400, R"({"error":{"code":400,"message":"Model not found"}})");
    Outcome<QString> out;
    AIService::completeGeminiJSON("p", "s", "../files?x=1#frag", "AIza-secret-key", 5, &context, out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(out.error().message, "AI service error (400): Model not found");
    EXPECT_EQ(gemini.lastRequest().target, "/v1beta/models/..%2Ffiles%3Fx%3D1%23frag:generateContent");
}
