#include "AITestSupport.h"
#include "HeldStreamServer.h"

#include "core/ai/AssistantPrompt.h"
#include "core/ai/AssistantSession.h"

#include <QJsonArray>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray openAIDelta(const QString& text)
{
    return "data: " + json({{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", text}}}}}}}) + "\n\n";
}

QByteArray geminiDelta(const QString& text)
{
    return "data: " +
           json({{"candidates", QJsonArray{QJsonObject{
                                    {"content", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", text}}}}}}}}}}) +
           "\n\n";
}

QByteArray geminiEnd()
{
    return "data: {\"candidates\":[{\"finishReason\":\"STOP\"}]}\n\n";
}

} // namespace

class AssistantSessionTest : public AIServiceTest
{
protected:
    AssistantSession::Sources sources()
    {
        return {[this] { return keys; },
                [](AIMode mode) { return QStringLiteral("system of ") + AIModes::toString(mode); }};
    }
    bool idle(const AssistantSession& session)
    {
        return spinUntil([&] { return !session.isBusy(); });
    }

    AIService::Keys keys{"sk-ant", "sk-oai", "AIza"};
};

TEST_F(AssistantSessionTest, StreamedPiecesBecomeOneReply)
{
    anthropic.replyStream({anthropicDelta("A"), anthropicDelta("B"), anthropicDelta("C"), anthropicStop()});
    AssistantSession session(sources());
    QStringList pieces;
    QObject::connect(&session, &AssistantSession::streamingAppended, [&](const QString& p) {
        pieces.append(p);
        EXPECT_EQ(session.streamingText(), pieces.join(QString()));
    });
    session.send("hello", AIMode::Chat);
    EXPECT_TRUE(session.isBusy());
    ASSERT_TRUE(idle(session));
    EXPECT_EQ(pieces, QStringList({"A", "B", "C"}));
    ASSERT_EQ(session.messages().size(), 2);
    EXPECT_EQ(session.messages()[0].role, "user");
    EXPECT_EQ(session.messages()[0].text, "hello");
    EXPECT_EQ(session.messages()[1].role, "assistant");
    EXPECT_EQ(session.messages()[1].text, "ABC");
    EXPECT_TRUE(session.streamingText().isEmpty());
    EXPECT_FALSE(session.error().has_value());
}

TEST_F(AssistantSessionTest, FailureAfterAPieceDropsThePartialReplyAndKeepsTheUsersMessage)
{
    // Dropped inside a chunk, or closed cleanly where nothing frames the body: either way the
    // reply's end never came.
    for (const auto framing : {HeldStreamServer::Framing::Chunked, HeldStreamServer::Framing::Unframed}) {
        SCOPED_TRACE(framing == HeldStreamServer::Framing::Chunked ? "chunked" : "unframed");
        HeldStreamServer held(framing);
        const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
        AssistantSession session(sources());
        int pieces = 0;
        QObject::connect(&session, &AssistantSession::streamingAppended, [&] { ++pieces; });
        session.send("first", AIMode::Chat);
        ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
        held.push(anthropicDelta("A"));
        ASSERT_TRUE(spinUntil([&] { return pieces == 1; }));
        held.cut("data: {\"type\":\"content_block_delta\",\"del");
        ASSERT_TRUE(idle(session));
        EXPECT_EQ(pieces, 1);
        ASSERT_EQ(session.messages().size(), 1);
        EXPECT_EQ(session.messages()[0].text, "first");
        EXPECT_TRUE(session.streamingText().isEmpty());
        EXPECT_EQ(session.error(), std::optional<QString>("The network connection was lost."));
    }
}

TEST_F(AssistantSessionTest, TheNextRequestAfterAFailureCarriesTheFailedOnesMessage)
{
    HeldStreamServer held;
    std::optional<ScopedEnv> heldUrl;
    heldUrl.emplace("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantSession session(sources());
    session.send("first", AIMode::Chat);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    held.push(anthropicDelta("A"));
    ASSERT_TRUE(spinUntil([&] { return session.streamingText() == "A"; }));
    held.cut({});
    ASSERT_TRUE(idle(session));
    ASSERT_TRUE(session.error().has_value());

    // The next request carries the failed one's message, then the new one, with no reply between.
    heldUrl.reset(); // back to the fixture's fake
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    session.send("second", AIMode::Chat);
    EXPECT_FALSE(session.error().has_value()); // cleared as the request starts
    ASSERT_TRUE(idle(session));
    const QJsonArray sent = bodyOf(anthropic.lastRequest())["messages"].toArray();
    EXPECT_EQ(sent, (QJsonArray{QJsonObject{{"role", "user"}, {"content", "first"}},
                                QJsonObject{{"role", "user"}, {"content", "second"}}}));
}

TEST_F(AssistantSessionTest, ServiceErrorShowsItsDescription)
{
    anthropic.reply(529, R"({"error":{"type":"overloaded_error","message":"Overloaded"}})");
    AssistantSession session(sources());
    session.send("x", AIMode::Chat);
    ASSERT_TRUE(idle(session));
    EXPECT_EQ(session.error(), std::optional<QString>("AI service error (529): Overloaded"));
    EXPECT_EQ(session.messages().size(), 1);
}

TEST_F(AssistantSessionTest, RequestBodyPerProviderIsExact)
{
    anthropic.replyStream({anthropicDelta("r"), anthropicStop()});
    openai.replyStream({openAIDelta("r"), "data: [DONE]\n\n"});
    gemini.replyStream({geminiDelta("r"), geminiEnd()});
    struct Case
    {
        QString model;
        FakeHttpServer* server;
        QByteArray target;
        QJsonObject body;
    };
    const QString system = QStringLiteral("system of Forecast");
    const QList<Case> cases{
        {"claude-opus-4-8", &anthropic, "/v1/messages",
         QJsonObject{{"model", "claude-opus-4-8"},
                     {"max_tokens", 8000},
                     {"stream", true},
                     {"system", system},
                     {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "q"}}}}}},
        {"gpt-4o", &openai, "/v1/chat/completions",
         QJsonObject{{"model", "gpt-4o"},
                     {"max_tokens", 8000},
                     {"stream", true},
                     {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", system}},
                                             QJsonObject{{"role", "user"}, {"content", "q"}}}}}},
        {"gemini-2.0-flash", &gemini, "/v1beta/models/gemini-2.0-flash:streamGenerateContent?alt=sse",
         QJsonObject{{"system_instruction", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", system}}}}}},
                     {"contents",
                      QJsonArray{QJsonObject{{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"text", "q"}}}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        AssistantSession session(sources());
        session.setModel(c.model);
        session.send("q", AIMode::Forecast);
        ASSERT_TRUE(idle(session));
        ASSERT_EQ(c.server->requests().size(), 1);
        EXPECT_EQ(c.server->lastRequest().target, c.target);
        EXPECT_EQ(bodyOf(c.server->lastRequest()), c.body);
        ASSERT_EQ(session.messages().size(), 2);
        EXPECT_EQ(session.messages()[1].text, "r");
    }
}

TEST_F(AssistantSessionTest, MissingProviderKeyFailsWithTheNoKeyText)
{
    keys = AIService::Keys{"", "sk-oai", ""};
    AssistantSession session(sources());
    session.setModel("gemini-1.5-pro");
    session.send("q", AIMode::Chat);
    ASSERT_TRUE(idle(session));
    EXPECT_EQ(session.error(), std::optional<QString>(AIError::noKey().message));
    EXPECT_TRUE(gemini.requests().isEmpty());
    EXPECT_EQ(session.messages().size(), 1);
}

TEST_F(AssistantSessionTest, ModeChangeKicksOffOnlyOverAnEmptyConversation)
{
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    AssistantSession session(sources());
    session.setMode(AIMode::Chat); // unchanged: nothing
    session.setMode(AIMode::Coach);
    ASSERT_TRUE(session.isBusy());
    ASSERT_TRUE(idle(session));
    ASSERT_EQ(session.messages().size(), 2);
    EXPECT_EQ(session.messages()[0].text, "Coach me on my finances based on my current data.");
    EXPECT_EQ(bodyOf(anthropic.lastRequest())["system"].toString(), "system of Coach");

    session.setMode(AIMode::Roast); // not empty any more
    EXPECT_FALSE(session.isBusy());
    EXPECT_EQ(anthropic.requests().size(), 1);

    session.clear();
    session.setMode(AIMode::Chat); // Chat never sends
    EXPECT_FALSE(session.isBusy());
    session.setMode(AIMode::Forecast);
    ASSERT_TRUE(idle(session));
    EXPECT_EQ(session.messages()[0].text, "Forecast my finances for the next 3-6 months.");
    EXPECT_EQ(anthropic.requests().size(), 2);

    keys = {};
    session.clear();
    session.setMode(AIMode::Roast); // no key at all: no kick-off
    EXPECT_FALSE(session.isBusy());
    EXPECT_TRUE(session.messages().isEmpty());
}

TEST_F(AssistantSessionTest, SuggestionInAnotherModeSwitchesTheModeWithoutAKickOff)
{
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    AssistantSession session(sources());
    int modes = 0;
    QObject::connect(&session, &AssistantSession::modeChanged, [&] { ++modes; });
    const AssistantPrompt::Suggestion& dining = AssistantPrompt::suggestions().at(5);
    session.send(dining.prompt, dining.mode);
    ASSERT_TRUE(idle(session));
    EXPECT_EQ(session.mode(), AIMode::Forecast);
    EXPECT_EQ(modes, 1);
    ASSERT_EQ(session.messages().size(), 2);
    EXPECT_EQ(session.messages()[0].text, dining.prompt);
    EXPECT_EQ(anthropic.requests().size(), 1);
    EXPECT_EQ(bodyOf(anthropic.lastRequest())["system"].toString(), "system of Forecast");
}

TEST_F(AssistantSessionTest, SendWhileBusyDoesNothing)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantSession session(sources());
    session.send("one", AIMode::Chat);
    session.send("two", AIMode::Roast);
    EXPECT_EQ(session.mode(), AIMode::Chat);
    EXPECT_EQ(session.messages().size(), 1);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    held.push(anthropicStop());
    held.finish();
    ASSERT_TRUE(idle(session));
    EXPECT_FALSE(session.error().has_value());
}

TEST_F(AssistantSessionTest, ClearDuringAStreamAbortsItAndNothingOfItShowsLater)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantSession session(sources());
    int appended = 0;
    int pieces = 0;
    QObject::connect(&session, &AssistantSession::messageAppended, [&] { ++appended; });
    QObject::connect(&session, &AssistantSession::streamingAppended, [&] { ++pieces; });
    session.send("tell me", AIMode::Chat);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    held.push(anthropicDelta("partial"));
    ASSERT_TRUE(spinUntil([&] { return pieces == 1; }));
    EXPECT_EQ(session.streamingText(), "partial");

    session.clear();
    EXPECT_FALSE(session.isBusy());
    EXPECT_TRUE(session.messages().isEmpty());
    EXPECT_TRUE(session.streamingText().isEmpty());
    // The connection is dropped, and whatever the server still sends reaches nobody.
    ASSERT_TRUE(spinUntil([&] { return held.disconnects() == 1; }));
    held.push(anthropicDelta(" more"));
    held.finish();
    settle();
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(appended, 1); // the user's message only
    EXPECT_TRUE(session.messages().isEmpty());
    EXPECT_TRUE(session.streamingText().isEmpty());
    EXPECT_FALSE(session.error().has_value());
}

TEST_F(AssistantSessionTest, DestroyingTheSessionAbortsItsRequest)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    auto session = std::make_unique<AssistantSession>(sources());
    session->send("tell me", AIMode::Chat);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    session.reset();
    EXPECT_TRUE(spinUntil([&] { return held.disconnects() == 1; }));
}
