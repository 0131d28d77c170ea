// The AI requests carry the user's keys: they never follow a redirect to another server, and no
// reply is read past its size cap.
#include "AITestSupport.h"
#include "RawHttpServer.h"

#include "core/ai/AIHttp.h"
#include "core/ai/BoundedReply.h"

using namespace kv;
using namespace kv::test;

namespace {

// One AI call under test; every ReplyGuards test runs once for each entry of providers().
struct Provider
{
    // Labels the instance: PrintTo prints it, and the suite instantiation turns it into the
    // test-name suffix.
    const char* name;
    // Environment variable that points this provider at another base URL; SetUp sets it to the
    // local service.
    const char* envVar;
    const char* key; // the secret as it would travel
    // Starts one call with the key; streaming or not.
    std::function<void(QObject*, Outcome<QString>&)> call;
};

void PrintTo(const Provider& provider, std::ostream* os)
{
    *os << provider.name;
}

const QString apiKey = QStringLiteral("sk-secret-123");

QList<ChatMessage> hello()
{
    return {ChatMessage(QStringLiteral("user"), QStringLiteral("hi"))};
}

// Six calls, a one-shot and a streamed one for each of three providers, built once as a
// function-local static and handed to ValuesIn by reference. The Gemini stream call takes no token
// limit, so its argument list is one shorter.
const QList<Provider>& providers()
{
    static const QList<Provider> all{
        {"anthropic_complete", "QUORB_URL_ANTHROPIC", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::complete("p", "", "claude-haiku-4-5", apiKey, 100, std::nullopt, ctx, out.completion());
         }},
        {"anthropic_stream", "QUORB_URL_ANTHROPIC", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::stream(hello(), "", "claude-haiku-4-5", apiKey, 100, ctx, out.onDelta(), out.completion());
         }},
        {"openai_complete", "QUORB_URL_OPENAI", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::completeOpenAIJSON("p", "", "gpt-4o-mini", apiKey, 100, ctx, out.completion());
         }},
        {"openai_stream", "QUORB_URL_OPENAI", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::streamOpenAI(hello(), "", "gpt-4o-mini", apiKey, 100, ctx, out.onDelta(), out.completion());
         }},
        {"gemini_complete", "QUORB_URL_GEMINI", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::completeGeminiJSON("p", "", "gemini-2.0-flash", apiKey, 100, ctx, out.completion());
         }},
        {"gemini_stream", "QUORB_URL_GEMINI", "sk-secret-123",
         [](QObject* ctx, Outcome<QString>& out) {
             AIService::streamGemini(hello(), "", "gemini-2.0-flash", apiKey, ctx, out.onDelta(), out.completion());
         }},
    };
    return all;
}

// Each instance gets two raw servers: service stands in for the provider, and elsewhere is the
// other origin a redirect points at.
class ReplyGuards : public ::testing::TestWithParam<Provider>
{
protected:
    // Runs before each test body, so every call that run() starts goes to service.
    void SetUp() override { url.emplace(GetParam().envVar, service.baseUrl().toUtf8()); }
    void TearDown() override { url.reset(); }

    // Starts the instance's call and spins the event loop for up to 30 s until a result arrives.
    // EXPECT rather than ASSERT lets it return the outcome either way, and each caller then
    // asserts that a result is present.
    Outcome<QString> run()
    {
        Outcome<QString> out;
        GetParam().call(&context, out);
        EXPECT_TRUE(spinUntil([&] { return out.result.has_value(); }, 30000));
        return out;
    }

    QObject context;
    RawHttpServer service;
    RawHttpServer elsewhere;
    // Optional so SetUp can create it from the test parameter and TearDown can restore the
    // variable with reset().
    std::optional<ScopedEnv> url;
};

} // namespace

TEST_P(ReplyGuards, ARedirectToAnotherOriginIsRefusedAndTheKeyStaysHome)
{
    // A well-formed reply, so a call that did follow the redirect would come back with text and
    // fail the ok() check.
    const QByteArray body = R"({"content":[{"type":"text","text":"caught"}]})";
    elsewhere.answer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n",
                     body);
    // Every redirect status is tried in turn against the same servers; elsewhere's request count
    // must still be 0 after all five, so no iteration may reach it.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        service.answer(redirectHead(status, elsewhere.baseUrl() + "/v1/messages"));
        const Outcome<QString> out = run();
        ASSERT_TRUE(out.result.has_value());
        EXPECT_FALSE(out.result->ok());
        // The completion runs exactly once, even though the redirect is refused rather than
        // answered.
        EXPECT_EQ(out.completions, 1);
        // The error text must not leak the loopback address the redirect named, nor the key.
        EXPECT_FALSE(out.error().message.contains("127.0.0.1"));
        EXPECT_FALSE(out.error().message.contains(apiKey));
        EXPECT_EQ(elsewhere.requestCount(), 0);
        EXPECT_FALSE(elsewhere.everythingReceived().contains(GetParam().key));
    }
    // Without this check the test would also pass if no key were sent at all; the service's last
    // request must still carry it.
    EXPECT_TRUE(service.requests().constLast().contains(GetParam().key)) << "the key went to its own service";
}

TEST_P(ReplyGuards, AReplyPastTheCapIsAnError)
{
    // Both cases are measured against the same limit that the AI requests enforce.
    const qint64 cap = network::limits::aiReply.maxBytes;
    struct Case
    {
        const char* what;
        bool announced;
    };
    for (const Case& c : {Case{"announced", true}, Case{"counted", false}}) {
        SCOPED_TRACE(c.what);
        // Announced: a Content-Length of 100 × cap followed by only the opening of a JSON body, so
        // the header alone already exceeds the limit.
        if (c.announced) {
            service.answer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(cap * 100) + "\r\n",
                           "{\"content\":[");
        } else {
            // Counted: cap + 1 bytes with no length given, so the limit can only be reached by
            // counting what arrives; a single byte over must already fail.
            service.flood(cap + 1, "text/event-stream");
        }
        const Outcome<QString> out = run();
        ASSERT_TRUE(out.result.has_value());
        ASSERT_FALSE(out.result->ok());
        // In both cases the error must equal tooLarge(cap) exactly, not just be some failure.
        EXPECT_EQ(out.error(), network::tooLarge(cap));
        EXPECT_EQ(out.completions, 1);
    }
}

TEST_P(ReplyGuards, ADrippingServerIsCutOffAtTheDeadline)
{
    // A byte every 50 ms: the transfer time-out never runs out, only the deadline ends it.
    service.drip(50);
    // Shrinks the overall deadline to 400 ms; otherwise a byte every 50 ms would keep the call
    // alive.
    aihttp::setDeadlineCapForTesting(400);
    const Outcome<QString> out = run();
    // Restored before any ASSERT, and run() never returns early, so a failing check cannot leave
    // the short deadline set for later tests.
    aihttp::setDeadlineCapForTesting(0);
    ASSERT_TRUE(out.result.has_value()) << "still waiting for the answer";
    ASSERT_FALSE(out.result->ok());
    EXPECT_EQ(out.error().message, "The request timed out.");
    EXPECT_EQ(out.completions, 1);
}

// Names each instance after its provider entry, e.g.
// Providers/ReplyGuards.ADrippingServerIsCutOffAtTheDeadline/gemini_stream.
INSTANTIATE_TEST_SUITE_P(Providers, ReplyGuards, ::testing::ValuesIn(providers()),
                         [](const auto& info) { return std::string(info.param.name); });

// The redirect refusal covers the keyed AI calls only: fetchText follows a 307 to a different
// server and returns that server's body unchanged.
TEST(SheetFetch, APublicSheetStillFollowsItsRedirect)
{
    // No key travels with the export, and the export is served from another host.
    RawHttpServer sheets;
    RawHttpServer content;
    const QByteArray csv = "date,amount\n2024-01-01,5\n";
    content.answer(
        "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: " + QByteArray::number(csv.size()) + "\r\n", csv);
    sheets.answer(redirectHead(307, content.baseUrl() + "/export.csv"));
    QObject context;
    std::optional<Result<QString>> got;
    AIService::fetchText(QUrl(sheets.baseUrl() + "/spreadsheets/d/x/export?format=csv"), &context,
                         [&](Result<QString> text) { got = std::move(text); });
    ASSERT_TRUE(spinUntil([&] { return got.has_value(); }, 30000));
    ASSERT_TRUE(got->ok()) << got->error().message.toStdString();
    EXPECT_EQ(got->value(), QString::fromUtf8(csv));
}

// Both one-shot requests must end with the deadline's time-out message against a server that drips
// a byte every 50 ms.
TEST(OneShotDeadlines, TheReceiptReaderAndTheSheetDownloadEndAtTheirDeadline)
{
    struct Case
    {
        const char* what;
        // Starts the request against server; its callback sets done and stores any error through
        // the references it was given.
        std::function<void(const QString& server, QObject*, std::optional<Error>&, bool& done)> start;
    };
    const Case cases[] = {
        {"receipt",
         [](const QString& /*server*/, QObject* ctx, std::optional<Error>& error, bool& done) {
             // The image content plays no part; only the timing of the reply is tested.
             AIService::readReceipt(QByteArray(300, 'x'), "image/png", "claude-haiku-4-5", apiKey, ctx,
                                    [&](const Result<AIService::ReceiptRead>& r) {
                                        done = true;
                                        if (!r)
                                            error = r.error();
                                    });
         }},
        {"shared sheet",
         [](const QString& server, QObject* ctx, std::optional<Error>& error, bool& done) {
             AIService::fetchText(QUrl(server + "/spreadsheets/d/x/export?format=csv"), ctx,
                                  [&](const Result<QString>& r) {
                                      done = true;
                                      if (!r)
                                          error = r.error();
                                  });
         }},
    };
    // One 400 ms cap serves both cases; it is set before the loop and cleared after it.
    aihttp::setDeadlineCapForTesting(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server, context and state for each case, so the second case cannot see the first
        // one's answer.
        RawHttpServer server;
        server.drip(50);
        QObject context;
        std::optional<Error> error;
        bool done = false;
        // The receipt reader's service address; the sheet download is given its own.
        const ScopedEnv anthropicUrl("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
        c.start(server.baseUrl(), &context, error, done);
        // 20 s is far past the 400 ms deadline, so hitting this limit means the deadline never
        // fired.
        EXPECT_TRUE(spinUntil([&] { return done; }, 20000)) << "still waiting for the answer";
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, "The request timed out.");
    }
    aihttp::setDeadlineCapForTesting(0);
}
