#include "core/ai/AIText.h"
#include "core/ai/AIError.h"
#include "core/ai/AIMode.h"
#include "core/ai/AIService.h"
#include "core/ai/LineReader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kv;

TEST(AIErrorTest, DescriptionsAreTheUserTexts)
{
    EXPECT_EQ(AIError::http(401, "Unauthorized").message, "AI service error (401): Unauthorized");
    EXPECT_EQ(AIError::http(500, "").message, "AI service error (500): ");
    EXPECT_EQ(AIError::malformed().message, "Unexpected response from the AI service.");
    EXPECT_EQ(AIError::noKey().message,
              QStringLiteral("No AI key set for this model. Add a Claude, OpenAI, or Gemini key in Settings → AI "
                             "providers, or pick a model you have a key for."));
    EXPECT_TRUE(AIError::is(AIError::noKey(), AIError::NoKey));
    EXPECT_FALSE(AIError::is(AIError::malformed(), AIError::Http));
    EXPECT_EQ(AIError::http(401, "x").domain, "AIError");
}

TEST(AIModeTest, StoredStringsRoundTripExactly)
{
    QStringList names;
    for (AIMode mode : AIModes::all())
        names.append(AIModes::toString(mode));
    EXPECT_EQ(names, QStringList({"Chat", "Coach", "Roast", "Forecast"}));
    for (AIMode mode : AIModes::all())
        EXPECT_EQ(AIModes::fromString(AIModes::toString(mode)), mode);
    EXPECT_FALSE(AIModes::fromString("chat"));
    EXPECT_FALSE(AIModes::fromString(""));
    EXPECT_NE(qHash(AIMode::Chat), qHash(AIMode::Roast));
}

struct ExtractCase
{
    const char* name;
    QString reply;
    QString expected;
};

TEST(ExtractJSONTest, CutsTheObjectOutOfTheReply)
{
    const QList<ExtractCase> cases{
        {"fenced with json tag", "```json\n{\"a\":1}\n```", "{\"a\":1}"},
        {"fenced with JSON tag", "```JSON{\"a\":1}```", "{\"a\":1}"},
        {"fenced, tag on next line stays", "```\njson {\"a\":1}\n```", "{\"a\":1}"},
        {"prose around", "Here it is: {\"a\": {\"b\": 2}} hope that helps", "{\"a\": {\"b\": 2}}"},
        {"prose around a fence", "Sure!\n```json\n{\"x\":\"y\"}\n```\nAnything else?", "{\"x\":\"y\"}"},
        {"no brace", "  just words \n", "just words"},
        {"closing before opening", " } then { ", "} then {"},
        {"braces not matched", "{a} {b}", "{a} {b}"},
        {"combining mark makes another character", QString::fromUtf8("x{\u0301 {\"k\":1}"), "{\"k\":1}"},
        {"empty", "", ""},
    };
    for (const ExtractCase& c : cases)
        EXPECT_EQ(AIService::extractJSON(c.reply), c.expected) << c.name;
}

TEST(ExtractErrorMessageTest, OnlyAnErrorObjectWithAStringMessage)
{
    EXPECT_EQ(AIService::extractErrorMessage(R"({"error":{"message":"Overloaded","type":"x"}})"), "Overloaded");
    EXPECT_FALSE(AIService::extractErrorMessage(R"({"error":"Overloaded"})"));
    EXPECT_FALSE(AIService::extractErrorMessage(R"([{"error":{"message":"x"}}])"));
    EXPECT_FALSE(AIService::extractErrorMessage(R"({"error":{"message":5}})"));
    EXPECT_FALSE(AIService::extractErrorMessage("Bad gateway"));
    EXPECT_FALSE(AIService::extractErrorMessage(""));
}

TEST(JsonSystemTest, AppendsTheInstructionAndTheSortedCompactSchema)
{
    const QJsonObject schema{{"type", "object"}, {"b", QJsonArray{1, 2}}, {"a", false}};
    EXPECT_EQ(AIService::jsonSystem("Be brief.", schema),
              QStringLiteral("Be brief.\n\nRespond with ONLY a JSON object — no prose, no markdown code fences — that "
                             "conforms to this JSON Schema:\n{\"a\":false,\"b\":[1,2],\"type\":\"object\"}"));
    // An empty system text still leads with the two line feeds.
    EXPECT_TRUE(AIService::jsonSystem("", schema).startsWith(QStringLiteral("\n\nRespond with ONLY a JSON object")));
}

TEST(TruncateTest, CountsUserPerceivedCharacters)
{
    const QString marker = QStringLiteral("\n…(truncated)…");
    EXPECT_EQ(aitext::truncateCharacters(QString(10, 'a'), 10), QString(10, 'a'));
    EXPECT_EQ(aitext::truncateCharacters(QString(11, 'a'), 10), QString(10, 'a') + marker);
    // A family emoji is one character of several code points; an "e" with a combining accent too.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString accented = QString::fromUtf8("e\u0301");
    EXPECT_EQ(aitext::truncateCharacters(family + accented + family, 3), family + accented + family);
    EXPECT_EQ(aitext::truncateCharacters(family + accented + family + "z", 2), family + accented + marker);
    const QString big(80001, 'x');
    EXPECT_EQ(aitext::truncateCharacters(big, 80000), QString(80000, 'x') + marker);
    EXPECT_EQ(aitext::truncateCharacters(QString(80000, 'x'), 80000), QString(80000, 'x'));
}

TEST(RedactTest, MasksTheKeyOnly)
{
    EXPECT_EQ(aitext::redact("bad key sk-12345678 given", "sk-12345678"), "bad key [redacted] given");
    EXPECT_EQ(aitext::redact("nothing here", ""), "nothing here");
    // A too-short "key" would mask ordinary words.
    EXPECT_EQ(aitext::redact("max_tokens too large", "k"), "max_tokens too large");
}

TEST(LineReaderTest, SplitsLinesAcrossChunksAndBreakStyles)
{
    QList<QByteArray> lines;
    LineReader reader([&](const QByteArray& line) { lines.append(line); });
    reader.append("event: a\r");
    reader.append("\ndata: 1\n\nda");
    reader.append("ta: 2\rdata: 3");
    reader.finish();
    EXPECT_EQ(lines, QList<QByteArray>({"event: a", "data: 1", "", "data: 2", "data: 3"}));
}

TEST(LineReaderTest, KeepsOnlyTheUnfinishedTail)
{
    int count = 0;
    LineReader reader([&](const QByteArray&) { ++count; });
    const QByteArray line = QByteArray(200, 'x') + '\n';
    qsizetype maxBuffered = 0;
    for (int i = 0; i < 10000; ++i) {
        // Each chunk ends halfway through a line, so a tail is always pending.
        reader.append(line.left(100));
        reader.append(line.mid(100));
        maxBuffered = std::max(maxBuffered, reader.bufferedBytes());
    }
    EXPECT_EQ(count, 10000);
    EXPECT_LE(maxBuffered, line.size());
}
