// A streamed reply counts only when the provider's own end of it arrived: a body that stops
// short, whether the connection drops inside a chunk or closes cleanly with no framing to show the
// loss, fails as a lost connection, and the text that did arrive is never handed over as the answer.
#include "AITestSupport.h"
#include "HeldStreamServer.h"

#include <QJsonArray>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

using Framing = HeldStreamServer::Framing;

QByteArray anthropicLine(const QString& text)
{
    return anthropicDelta(text);
}

QByteArray openAILine(const QString& text)
{
    return "data: " + json({{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", text}}}}}}}) + "\n\n";
}

QByteArray geminiLine(const QString& text)
{
    return "data: " +
           json({{"candidates", QJsonArray{QJsonObject{
                                    {"content", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", text}}}}}}}}}}) +
           "\n\n";
}

using Start = std::function<void(QObject* context, Outcome<QString>& out)>;

struct StreamProvider
{
    const char* name;
    const char* urlVariable;
    std::function<QByteArray(const QString&)> line;
    Start start;
};

const QList<StreamProvider>& streamProviders()
{
    static const QList<StreamProvider> list{
        {"Anthropic", "QUORB_URL_ANTHROPIC", anthropicLine,
         [](QObject* context, Outcome<QString>& out) {
             AIService::stream({ChatMessage("user", "x")}, "", "m", "key", 5, context, out.onDelta(), out.completion());
         }},
        {"OpenAI", "QUORB_URL_OPENAI", openAILine,
         [](QObject* context, Outcome<QString>& out) {
             AIService::streamOpenAI({ChatMessage("user", "x")}, "", "gpt-4o", "sk-openai-key", 5, context,
                                     out.onDelta(), out.completion());
         }},
        {"Gemini", "QUORB_URL_GEMINI", geminiLine,
         [](QObject* context, Outcome<QString>& out) {
             AIService::streamGemini({ChatMessage("user", "x")}, "", "gemini-2.0-flash", "AIza-secret-key", context,
                                     out.onDelta(), out.completion());
         }},
    };
    return list;
}

const StreamProvider& provider(const char* name)
{
    for (const StreamProvider& p : streamProviders()) {
        if (qstrcmp(p.name, name) == 0)
            return p;
    }
    return streamProviders().first();
}

struct Case
{
    const char* provider;
    Framing framing;
    // What follows "Hel" and "lo": the provider's end (then a proper end of the body), or
    // nothing (then the connection drops, in the middle of a line).
    QByteArray ending;
    // The text of the whole reply, or none when the call must fail.
    std::optional<QString> reply;
};

const QByteArray kPartialLine = "data: {\"type\":\"content_blo";

std::string describe(const Case& c)
{
    return std::string(c.provider) + (c.framing == Framing::Chunked ? "Chunked" : "Unframed") +
           (c.reply ? "Complete" : "Cut");
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << describe(c);
}

} // namespace

class StreamCompletionTest : public AIServiceTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(StreamCompletionTest, ReplyCountsOnlyWithTheProvidersEnd)
{
    const Case& c = GetParam();
    const StreamProvider& p = provider(c.provider);
    HeldStreamServer held(c.framing);
    const ScopedEnv url(p.urlVariable, held.baseUrl().toUtf8());

    Outcome<QString> out;
    p.start(&context, out);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    held.push(p.line("Hel"));
    held.push(p.line("lo"));
    // The client has read these before anything ends the body, so the close never races them.
    ASSERT_TRUE(spinUntil([&] { return out.deltas.size() == 2; }));
    if (c.ending.isEmpty()) {
        held.cut(kPartialLine);
    } else {
        held.push(c.ending);
        held.finish();
    }
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(out.completions, 1);
    if (c.reply) {
        ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
        EXPECT_EQ(out.value(), *c.reply);
    } else {
        ASSERT_FALSE(out.result->ok()) << "a cut reply came back as the answer: " << out.value().toStdString();
        EXPECT_EQ(out.error().domain, NetworkError::domain);
        EXPECT_EQ(out.error().message, "The network connection was lost.");
        // What was shown while it streamed stays shown; only the answer is withheld.
        EXPECT_EQ(out.deltas, QStringList({"Hel", "lo"}));
    }
}

namespace {

const QByteArray kAnthropicStop = "event: message_delta\ndata: "
                                  "{\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n"
                                  "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
const QByteArray kOpenAIFinish = "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n";
const QByteArray kOpenAIDone = "data: [DONE]\n\n";
const QByteArray kGeminiFinish =
    "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"!\"}],\"role\":\"model\"},\"finishReason\":\"STOP\"}]}"
    "\n\n";

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (Framing framing : {Framing::Chunked, Framing::Unframed}) {
        all.push_back({"Anthropic", framing, {}, std::nullopt});
        all.push_back({"Anthropic", framing, kAnthropicStop, QStringLiteral("Hello")});
        // Events that are not the end do not make a reply whole.
        all.push_back({"Anthropic", framing,
                       "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n"
                       "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":"
                       "\"end_turn\"}}\n\n",
                       std::nullopt});
        all.push_back({"OpenAI", framing, {}, std::nullopt});
        all.push_back({"OpenAI", framing, kOpenAIFinish + kOpenAIDone, QStringLiteral("Hello")});
        all.push_back({"OpenAI", framing, kOpenAIDone, QStringLiteral("Hello")});
        all.push_back({"OpenAI", framing, kOpenAIFinish, QStringLiteral("Hello")});
        all.push_back(
            {"OpenAI", framing, "data: {\"choices\":[{\"delta\":{},\"finish_reason\":null}]}\n\n", std::nullopt});
        all.push_back({"Gemini", framing, {}, std::nullopt});
        all.push_back({"Gemini", framing, kGeminiFinish, QStringLiteral("Hello!")});
        // "[DONE]" is OpenAI's end only.
        all.push_back({"Gemini", framing, kOpenAIDone, std::nullopt});
    }
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return describe(info.param) + std::to_string(info.index);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Providers, StreamCompletionTest, ::testing::ValuesIn(cases()), caseName);

// A one-shot answer is read whole; when its JSON stops short, whether the length it announced was
// met or not, the call fails and no text comes back.
class OneShotTruncationTest : public AIServiceTest
{
};

TEST_F(OneShotTruncationTest, TruncatedAnswerFails)
{
    const QByteArray whole = R"({"content":[{"type":"text","text":"## November\nSpent well."}]})";
    const QByteArray truncated = whole.left(whole.size() - 12);
    for (bool announcesMore : {false, true}) {
        SCOPED_TRACE(announcesMore ? "connection dropped before the announced length" : "body cut in its JSON");
        FakeHttpServer::Reply reply;
        reply.chunks = {truncated};
        reply.cutShort = announcesMore;
        anthropic.enqueue(reply);
        Outcome<QString> out;
        AIService::complete("p", "", "m", "key", 5, std::nullopt, &context, out.completion());
        ASSERT_TRUE(out.wait());
        ASSERT_FALSE(out.result->ok()) << out.value().toStdString();
        if (!announcesMore) {
            EXPECT_TRUE(AIError::is(out.error(), AIError::Malformed)) << out.error().message.toStdString();
        }
    }
}
