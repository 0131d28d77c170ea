/*
 * Checks how streamed AI replies reach their callbacks: in order across arbitrary chunk
 * boundaries, ended only by the end of the body, with delivered deltas kept when the connection
 * drops, with connection errors that name no address or key, with nothing reaching a destroyed
 * context, and on the receiving object's own thread. Most tests queue replies on the fixture's
 * fake anthropic, openai and gemini servers and read them through an Outcome, which records the
 * deltas, the result and how many times completion ran. HeldStreamServer is used where the test
 * itself must decide when the body stops.
 */
#include "AITestSupport.h"
#include "HeldStreamServer.h"

#include <QJsonArray>
#include <QMutex>
#include <QTcpServer>
#include <QThread>

using namespace kv;
using namespace kv::test;

class StreamDeliveryTest : public AIServiceTest
{
};

TEST_F(StreamDeliveryTest, TenThousandDeltasArriveInOrder)
{
    // Chunks of a few kilobytes that cut lines anywhere, as a real connection does.
    QByteArray all;
    QString expected;
    // Each delta is its number followed by a space, so a lost or reordered delta shows up at its
    // own index.
    for (int i = 0; i < 10000; ++i) {
        const QString text = QString::number(i) + QLatin1Char(' ');
        expected += text;
        all += anthropicDelta(text);
    }
    QList<QByteArray> chunks;
    // Slices the whole body every 4093 bytes regardless of line ends, so most chunk boundaries
    // fall inside an event; the stop event comes last in a chunk of its own.
    for (qsizetype at = 0; at < all.size(); at += 4093)
        chunks.append(all.mid(at, 4093));
    chunks.append(anthropicStop());
    anthropic.replyStream(chunks);

    Outcome<QString> out;
    AIService::stream({ChatMessage("user", "count")}, "", "m", "key", 8000, &context, out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_TRUE(out.result->ok()) << out.error().message.toStdString();
    ASSERT_EQ(out.deltas.size(), 10000);
    // ASSERT stops at the first wrong index and streams that index into the message, instead of
    // reporting thousands of failures.
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(out.deltas[i], QString::number(i) + QLatin1Char(' ')) << i;
    EXPECT_EQ(out.value(), expected);
    EXPECT_EQ(out.completions, 1);
}

TEST_F(StreamDeliveryTest, DoneMarkerDoesNotEndTheStream)
{
    // Only the end of the body ends a stream: text after a [DONE] line, or after the provider's
    // own end, still counts.
    anthropic.replyStream({"data: [DONE]\n\n", anthropicStop(), anthropicDelta("late")});
    // Each provider sees [DONE] first, so a reply that stopped there would come back empty.
    openai.replyStream({"data: [DONE]\n\n", "data: {\"choices\":[{\"delta\":{\"content\":\"late\"}}]}\n\n"});
    gemini.replyStream({"data: [DONE]\n\n", "data: {\"candidates\":[{\"finishReason\":\"STOP\"}]}\n\n",
                        "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"late\"}]}}]}\n\n"});
    Outcome<QString> a, o, g;
    AIService::stream({ChatMessage("user", "x")}, "", "m", "key", 5, &context, a.onDelta(), a.completion());
    AIService::streamOpenAI({ChatMessage("user", "x")}, "", "gpt-4o", "sk-openai-key", 5, &context, o.onDelta(),
                            o.completion());
    AIService::streamGemini({ChatMessage("user", "x")}, "", "gemini-2.0-flash", "AIza-secret-key", &context,
                            g.onDelta(), g.completion());
    ASSERT_TRUE(a.wait() && o.wait() && g.wait());
    // For all three providers, the marker and the stop events add no text, and exactly one delta,
    // late, is both delivered and returned.
    for (const Outcome<QString>* out : {&a, &o, &g}) {
        ASSERT_TRUE(out->result->ok()) << out->error().message.toStdString();
        EXPECT_EQ(out->value(), "late");
        EXPECT_EQ(out->deltas, QStringList({"late"}));
    }
}

TEST_F(StreamDeliveryTest, CutStreamKeepsDeliveredDeltasAndFailsWithTheNetworkError)
{
    const QByteArray line =
        "data: " + json({{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", "part"}}}}}}}) + "\n\n";
    HeldStreamServer held;
    const ScopedEnv openaiUrl("QUORB_URL_OPENAI", held.baseUrl().toUtf8());
    Outcome<QString> out;
    AIService::streamOpenAI({ChatMessage("user", "x")}, "", "gpt-4o", "sk-openai-key", 5, &context, out.onDelta(),
                            out.completion());
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    // Two whole lines go out before the cut, so both must survive as deltas after the failure.
    held.push(line);
    held.push(line);
    // Cut only once the client has read what came before, so the drop never races the reading.
    ASSERT_TRUE(spinUntil([&] { return out.deltas.size() == 2; }));
    // Drops the connection in the middle of a third line's JSON.
    held.cut("data: {\"choices\":[{\"delta\":{\"content\":\"lo");
    ASSERT_TRUE(out.wait());
    ASSERT_FALSE(out.result->ok());
    EXPECT_EQ(out.error().domain, NetworkError::domain);
    EXPECT_EQ(out.error().message, "The network connection was lost.");
    EXPECT_EQ(out.deltas, QStringList({"part", "part"}));
}

TEST_F(StreamDeliveryTest, NetworkFailureNamesNeitherAddressNorKey)
{
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the probe leaves nothing listening there,
    // so the connection is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    const ScopedEnv geminiUrl("QUORB_URL_GEMINI", QByteArray("http://127.0.0.1:") + QByteArray::number(port));

    Outcome<QString> out;
    AIService::streamGemini({ChatMessage("user", "x")}, "", "gemini-2.0-flash", "AIza-secret-key", &context,
                            out.onDelta(), out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_FALSE(out.result->ok());
    EXPECT_EQ(out.error().domain, NetworkError::domain);
    EXPECT_EQ(out.error().message, "Could not connect to the server.");
    // Neither the host of the configured URL nor the key's prefix may appear in the message.
    EXPECT_FALSE(out.error().message.contains("127.0.0.1"));
    EXPECT_FALSE(out.error().message.contains("AIza"));
}

TEST_F(StreamDeliveryTest, DestroyedContextReceivesNothing)
{
    QList<QByteArray> chunks;
    for (int i = 0; i < 50; ++i)
        chunks.append(anthropicDelta("x"));
    anthropic.replyStream(chunks);

    bool called = false;
    auto* shortLived = new QObject;
    AIService::stream(
        {ChatMessage("user", "x")}, "", "m", "key", 5, shortLived, [&](const QString&) { called = true; },
        [&](Result<QString>) { called = true; });
    // A one-shot call on the same context, with an empty key, must be dropped as well.
    AIService::complete("p", "", "m", "", 5, std::nullopt, shortLived, [&](Result<QString>) { called = true; });
    // Deleted before the event loop has run at all, so every reply to these calls arrives after
    // the context is gone.
    delete shortLived;

    // A later call on a live context completes, so the loop has run past the dropped ones.
    anthropic.reply(200, R"({"content":[{"type":"text","text":"ok"}]})");
    Outcome<QString> later;
    AIService::complete("p", "", "m", "key", 5, std::nullopt, &context, later.completion());
    ASSERT_TRUE(later.wait());
    // Drains events still queued behind the later completion before checking that no callback ran.
    settle();
    EXPECT_FALSE(called);
}

TEST_F(StreamDeliveryTest, ResultsReachAContextOnAnotherThread)
{
    anthropic.replyStream({anthropicDelta("a"), anthropicDelta("b"), anthropicStop()});
    QThread worker;
    worker.start();
    auto* receiver = new QObject;
    receiver->moveToThread(&worker);

    // Starts true and is ANDed in every callback, so a single call on the wrong thread leaves it
    // false for good.
    std::atomic<bool> deltasOnWorker{true};
    std::atomic<int> completions{0};
    QStringList seen;
    // seen is appended on the worker and read on the main thread; worker.wait() below makes the
    // final read come after all appends.
    QMutex mutex;
    AIService::stream(
        {ChatMessage("user", "x")}, "", "m", "key", 5, receiver,
        [&](const QString& delta) {
            deltasOnWorker = deltasOnWorker && QThread::currentThread() == &worker;
            QMutexLocker lock(&mutex);
            seen.append(delta);
        },
        [&](Result<QString> result) {
            // The completion also folds in result.ok(), so a failed stream fails the same check.
            deltasOnWorker = deltasOnWorker && QThread::currentThread() == &worker && result.ok();
            ++completions;
        });
    // Spins the main loop until the completion has run on the worker.
    EXPECT_TRUE(spinUntil([&] { return completions.load() == 1; }));
    receiver->deleteLater();
    worker.quit();
    worker.wait();
    EXPECT_TRUE(deltasOnWorker.load());
    EXPECT_EQ(seen, QStringList({"a", "b"}));
}
