#include "core/ai/ProviderReplies.h"
#include "core/ai/AIError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(ProviderRepliesTest, StreamEventIsTheObjectOfADataLine)
{
    struct Case
    {
        QByteArray line;
        std::optional<QJsonObject> event;
    };
    const Case cases[] = {
        {R"(data: {"a":1})", object(R"({"a":1})")},
        {"data: [DONE]", std::nullopt},
        {R"(data:{"a":1})", std::nullopt}, // no space after the colon
        {R"(event: {"a":1})", std::nullopt},
        {"data: [1,2]", std::nullopt},
        {"data: {broken", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aireply::streamEvent(c.line), c.event) << c.line.constData();
}

TEST(ProviderRepliesTest, DeltasOfEachFormat)
{
    using Reader = QStringList (*)(const QJsonObject&);
    struct Case
    {
        Reader reader;
        const char* event;
        QStringList deltas;
    };
    const Case cases[] = {
        {aireply::anthropicDeltas, R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"A"}})", {"A"}},
        {aireply::anthropicDeltas,
         R"({"type":"content_block_delta","delta":{"type":"input_json_delta","text":"X"}})",
         {}},
        {aireply::anthropicDeltas, R"({"type":"message_start","delta":{"type":"text_delta","text":"A"}})", {}},
        {aireply::anthropicDeltas, R"({"type":"content_block_delta","delta":{"type":"text_delta","text":1}})", {}},
        {aireply::openAIDeltas, R"({"choices":[{"delta":{"content":"He"}},{"delta":{"content":"no"}}]})", {"He"}},
        {aireply::openAIDeltas, R"({"choices":[]})", {}},
        {aireply::openAIDeltas, R"({"choices":[{"delta":{"content":null}}]})", {}},
        {aireply::openAIDeltas, R"({"choices":[{"delta":{}}, 1]})", {}},
        {aireply::geminiDeltas,
         R"({"candidates":[{"content":{"parts":[{"text":"Gem"},{"x":1},{"text":"ini"}]}}]})",
         {"Gem", "ini"}},
        {aireply::geminiDeltas, R"({"candidates":[{"content":{"parts":[{"text":"a"}, "b"]}}]})", {}},
        {aireply::geminiDeltas, R"({"candidates":[]})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reader(object(c.event)), c.deltas) << c.event;
}

TEST(ProviderRepliesTest, StreamIsCompleteOnlyAtItsProvidersEnd)
{
    struct Case
    {
        AIProvider provider;
        QByteArray line;
        bool ends;
    };
    const Case cases[] = {
        {AIProvider::Anthropic, R"(data: {"type":"message_stop"})", true},
        {AIProvider::Anthropic, R"(data: {"type":"message_delta","delta":{"stop_reason":"end_turn"}})", false},
        {AIProvider::Anthropic, R"(data: {"type":"content_block_stop","index":0})", false},
        {AIProvider::Anthropic, "event: message_stop", false},
        {AIProvider::Anthropic, "data: [DONE]", false},
        {AIProvider::OpenAI, "data: [DONE]", true},
        {AIProvider::OpenAI, R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})", true},
        {AIProvider::OpenAI, R"(data: {"choices":[{"delta":{},"finish_reason":"length"}]})", true},
        {AIProvider::OpenAI, R"(data: {"choices":[{"delta":{"content":"x"},"finish_reason":null}]})", false},
        {AIProvider::OpenAI, R"(data: {"choices":[{"delta":{}},{"finish_reason":"stop"}]})", false},
        {AIProvider::OpenAI, "data: [DONE] ", false},
        {AIProvider::Google, R"(data: {"candidates":[{"content":{"parts":[{"text":"x"}]},"finishReason":"STOP"}]})",
         true},
        {AIProvider::Google, R"(data: {"candidates":[{"finishReason":"MAX_TOKENS"}]})", true},
        {AIProvider::Google, R"(data: {"candidates":[{"finishReason":""}]})", false},
        {AIProvider::Google, R"(data: {"candidates":[]})", false},
        {AIProvider::Google, "data: [DONE]", false},
    };
    for (const Case& c : cases) {
        aireply::StreamReader reader(c.provider);
        EXPECT_FALSE(reader.complete());
        reader.read(c.line);
        EXPECT_EQ(reader.complete(), c.ends) << c.line.constData();
        // Once ended, a later line never takes the end back.
        reader.read("data: {}");
        EXPECT_EQ(reader.complete(), c.ends) << c.line.constData();
    }
}

TEST(ProviderRepliesTest, OneShotBodies)
{
    using Reader = Result<QString> (*)(const QByteArray&);
    struct Case
    {
        Reader reader;
        QByteArray body;
        std::optional<QString> text; // none: the malformed error
    };
    const Case cases[] = {
        {aireply::anthropicText, R"({"content":[{"type":"thinking"},{"type":"text","text":" {\"a\":1} "}]})",
         " {\"a\":1} "},
        {aireply::anthropicText, R"({"content":[{"type":"text","text":1}]})", std::nullopt},
        {aireply::anthropicText, R"({"content":[{"type":"text","text":"a"}, 2]})", std::nullopt},
        {aireply::anthropicText, "not json", std::nullopt},
        {aireply::openAIJSON, R"({"choices":[{"message":{"content":"Sure: {\"a\":1} ok"}}]})", "{\"a\":1}"},
        {aireply::openAIJSON, R"({"choices":[{"message":{"content":null}}]})", std::nullopt},
        {aireply::openAIJSON, R"({"choices":[]})", std::nullopt},
        {aireply::geminiJSON, R"({"candidates":[{"content":{"parts":[{"text":"{\"a\":"},{"text":"1}"}]}}]})",
         "{\"a\":1}"},
        {aireply::geminiJSON, R"({"candidates":[{"content":{"parts":"x"}}]})", std::nullopt},
        {aireply::geminiJSON, "[]", std::nullopt},
    };
    for (const Case& c : cases) {
        const Result<QString> read = c.reader(c.body);
        ASSERT_EQ(read.ok(), c.text.has_value()) << c.body.constData();
        if (c.text)
            EXPECT_EQ(read.value(), *c.text) << c.body.constData();
        else
            EXPECT_TRUE(AIError::is(read.error(), AIError::Malformed)) << c.body.constData();
    }
}
