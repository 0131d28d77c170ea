#include "AITestSupport.h"

#include <QJsonArray>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray sse(const char* event, const QByteArray& data)
{
    return "event: " + QByteArray(event) + "\ndata: " + data + "\n\n";
}

QByteArray textDelta(const QString& text)
{
    return json({{"type", "content_block_delta"},
                 {"index", 0},
                 {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}});
}

} // namespace

class AnthropicClientTest : public AIServiceTest
{
};

TEST_F(AnthropicClientTest, StreamSendsTheConversationAndDeliversTextDeltasInOrder)
{
    anthropic.replyStream({
        "event: message_start\n",
        "data: " + json({{"type", "message_start"}, {"message", QJsonObject{{"id", "m1"}}}}) + "\n\n",
        sse("content_block_delta", textDelta("A")),
        // A line split across chunks still arrives whole.
        sse("content_block_delta", textDelta("B")).left(20),
        sse("content_block_delta", textDelta("B")).mid(20) + sse("content_block_delta", textDelta("C")),
        sse("content_block_delta", json({{"type", "content_block_delta"},
                                         {"delta", QJsonObject{{"type", "input_json_delta"}, {"text", "X"}}}})),
        "data:" + textDelta("no space after the colon") + "\n",
        ": a comment\n",
        "data: [DONE]\n\n",
        anthropicStop(),
    });
    Outcome<QString> out;
    const QList<ChatMessage> conversation{ChatMessage("user", "hi"), ChatMessage("assistant", "hello"),
                                          ChatMessage("system", "odd role")};
    AIService::stream(conversation, "", "claude-haiku-4-5", "sk-ant", 8000, &context, out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    EXPECT_EQ(out.value(), "ABC");
    EXPECT_EQ(out.deltas, QStringList({"A", "B", "C"}));

    const auto& request = anthropic.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/messages");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), QStringList({"max_tokens", "messages", "model", "stream", "system"}));
    EXPECT_EQ(body["model"], "claude-haiku-4-5");
    EXPECT_EQ(body["max_tokens"], 8000);
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["system"], "");
    const QJsonArray messages = body["messages"].toArray();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].toObject(), (QJsonObject{{"role", "user"}, {"content", "hi"}}));
    EXPECT_EQ(messages[1].toObject(), (QJsonObject{{"role", "assistant"}, {"content", "hello"}}));
    EXPECT_EQ(messages[2].toObject(), (QJsonObject{{"role", "system"}, {"content", "odd role"}}));
}

TEST_F(AnthropicClientTest, StreamWithoutTextEventsReturnsEmptyText)
{
    anthropic.replyStream({"data: {\"type\":\"message_start\"}\n\n", "data: {\"type\":\"message_stop\"}\n\n"});
    Outcome<QString> out;
    AIService::stream({ChatMessage("user", "hi")}, "s", "m", "k", 10, &context, out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok());
    EXPECT_EQ(out.value(), "");
    EXPECT_TRUE(out.deltas.isEmpty());
}

TEST_F(AnthropicClientTest, StreamedErrorBodyIsJoinedAndItsMessageExtracted)
{
    FakeHttpServer::Reply reply;
    reply.status = 400;
    reply.chunks = {"{\n  \"type\": \"error\",\n", "  \"error\": {\"type\": \"invalid_request_error\",\n",
                    "  \"message\": \"max_tokens: too large\"}\n}\n"};
    reply.chunked = true;
    anthropic.enqueue(reply);
    Outcome<QString> out;
    AIService::stream({ChatMessage("user", "hi")}, "", "m", "k", 10, &context, out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_FALSE(out.result->ok());
    EXPECT_TRUE(AIError::is(out.error(), AIError::Http));
    EXPECT_EQ(out.error().message, "AI service error (400): max_tokens: too large");
    EXPECT_TRUE(out.deltas.isEmpty());
}

TEST_F(AnthropicClientTest, StreamedPlainErrorLinesAreJoinedWithoutSeparator)
{
    FakeHttpServer::Reply reply;
    reply.status = 500;
    reply.contentType = "text/plain";
    reply.chunks = {"upstream\r\n", "failed\nbadly"};
    reply.chunked = true;
    anthropic.enqueue(reply);
    Outcome<QString> out;
    AIService::stream({}, "", "m", "k", 10, &context, out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(out.error().message, "AI service error (500): upstreamfailedbadly");
}

TEST_F(AnthropicClientTest, EmptyKeyFailsBeforeAnyRequest)
{
    Outcome<QString> streamed;
    Outcome<QString> once;
    AIService::stream({ChatMessage("user", "hi")}, "", "m", "", 10, &context, streamed.onDelta(),
                      streamed.completion());
    AIService::complete("p", "", "m", "", 10, std::nullopt, &context, once.completion());
    // Even this failure arrives from the event loop, never from inside the call.
    EXPECT_FALSE(streamed.result.has_value());
    ASSERT_TRUE(streamed.wait());
    ASSERT_TRUE(once.wait());
    EXPECT_TRUE(AIError::is(streamed.error(), AIError::NoKey));
    EXPECT_TRUE(AIError::is(once.error(), AIError::NoKey));
    EXPECT_TRUE(streamed.deltas.isEmpty());
    EXPECT_TRUE(anthropic.requests().isEmpty());
}

TEST_F(AnthropicClientTest, KeyOfOnlySpacesIsSentAndTheRefusalComesBack)
{
    // Only an empty key stops a call; a blank one is the service's to judge.
    anthropic.reply(401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})");
    Outcome<QString> out;
    AIService::complete("p", "", "m", "   ", 10, std::nullopt, &context, out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(anthropic.requests().size(), 1);
    ASSERT_FALSE(out.result->ok());
    EXPECT_TRUE(AIError::is(out.error(), AIError::Http));
    EXPECT_EQ(out.error().message, "AI service error (401): invalid x-api-key");
}

TEST_F(AnthropicClientTest, CompleteSendsTheSchemaOnlyWhenGiven)
{
    anthropic.reply(200, R"({"content":[{"type":"text","text":"one"}]})");
    const QJsonObject schema{{"type", "object"}};
    Outcome<QString> withSchema;
    AIService::complete("prompt", "sys", "claude-opus-4-8", "key", 123, schema, &context, withSchema.completion());
    ASSERT_TRUE(withSchema.wait());
    const QJsonObject body = bodyOf(anthropic.lastRequest());
    EXPECT_EQ(body.keys(), QStringList({"max_tokens", "messages", "model", "output_config", "system"}));
    EXPECT_EQ(body["output_config"].toObject(),
              (QJsonObject{{"format", QJsonObject{{"type", "json_schema"}, {"schema", schema}}}}));
    EXPECT_EQ(body["messages"].toArray(), (QJsonArray{QJsonObject{{"role", "user"}, {"content", "prompt"}}}));
    EXPECT_EQ(body["system"], "sys");
    EXPECT_EQ(body["max_tokens"], 123);

    Outcome<QString> without;
    AIService::complete("prompt", "", "m", "key", 5, std::nullopt, &context, without.completion());
    ASSERT_TRUE(without.wait());
    EXPECT_FALSE(bodyOf(anthropic.lastRequest()).contains("output_config"));
    EXPECT_EQ(bodyOf(anthropic.lastRequest())["system"], "");
}

struct OneShotCase
{
    const char* name;
    int status;
    QByteArray body;
    std::optional<QString> text; // expected text, or
    int errorCode = 0;           // expected AIError code
    QString message = {};
};

TEST_F(AnthropicClientTest, CompleteMapsEachReply)
{
    const QList<OneShotCase> cases{
        {"thinking then text", 200,
         R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":" {\"a\":1} "}]})", " {\"a\":1} "},
        {"two text blocks", 200, R"({"content":[{"type":"text","text":"first"},{"type":"text","text":"second"}]})",
         "first"},
        {"text block without string", 200, R"({"content":[{"type":"text","text":5},{"type":"text","text":"ok"}]})",
         "ok"},
        {"empty content", 200, R"({"content":[]})", std::nullopt, AIError::Malformed},
        {"no content", 200, R"({"id":"x"})", std::nullopt, AIError::Malformed},
        {"not json", 200, "hello", std::nullopt, AIError::Malformed},
        {"error object", 529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
         std::nullopt, AIError::Http, "AI service error (529): Overloaded"},
        {"error as string", 401, R"({"error":"nope"})", std::nullopt, AIError::Http,
         R"(AI service error (401): {"error":"nope"})"},
        {"array body", 400, R"([1,2])", std::nullopt, AIError::Http, "AI service error (400): [1,2]"},
        {"empty body", 500, "", std::nullopt, AIError::Http, "AI service error (500): "},
        {"key echoed back", 401, R"({"error":{"message":"invalid x-api-key: sk-ant-secret"}})", std::nullopt,
         AIError::Http, "AI service error (401): invalid x-api-key: [redacted]"},
    };
    for (const OneShotCase& c : cases) {
        anthropic.reply(c.status, c.body);
        Outcome<QString> out;
        AIService::complete("p", "", "m", "sk-ant-secret", 10, std::nullopt, &context, out.completion());
        ASSERT_TRUE(out.wait()) << c.name;
        if (c.text) {
            ASSERT_TRUE(out.result->ok()) << c.name;
            EXPECT_EQ(out.value(), *c.text) << c.name;
        } else {
            ASSERT_FALSE(out.result->ok()) << c.name;
            EXPECT_TRUE(AIError::is(out.error(), AIError::Code(c.errorCode))) << c.name;
            if (!c.message.isEmpty()) {
                EXPECT_EQ(out.error().message, c.message) << c.name;
            }
        }
    }
}
