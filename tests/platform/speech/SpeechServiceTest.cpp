#include "platform/speech/SpeechService.h"
#include "SpeechTestSupport.h"
#include "platform/speech/MicrophoneFeed.h"
#include "platform/speech/Recogniser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;
using kv::test::PushFeedFactory;
using kv::test::waitUntil;

namespace {

const QString kGoForward = QStringLiteral("go forward ten meters");
// Loading the model and decoding a clip are CPU-bound: on a loaded two-core machine they take many
// times their real time, and beside a busy build a converted clip took over a minute. Every wait here
// is for something that does happen, so the limit only stops a hung build, well inside the test's
// own ten-minute timeout even for a case that waits twice.
constexpr int kDecodeTimeoutMs = 240000;

// Follows the published state the way a screen observes it.
struct Observer
{
    explicit Observer(SpeechService& service)
    {
        QObject::connect(&service, &SpeechService::transcriptChanged,
                         [this](const QString& text) { transcripts.append(text); });
        QObject::connect(&service, &SpeechService::isRecordingChanged,
                         [this](bool recording) { recordingChanges.append(recording); });
    }
    QStringList transcripts;
    QList<bool> recordingChanges;
};

SpeechService::Options withFeeds(PushFeedFactory& feeds)
{
    SpeechService::Options options;
    options.feedFactory = feeds.make();
    return options;
}

// Plays a 16 kHz recording at 48 kHz stereo float, the way many sound cards deliver.
PcmClip asSoundCardClip(const PcmClip& clip)
{
    const auto* in = reinterpret_cast<const qint16*>(clip.data.constData());
    const qsizetype frames = clip.data.size() / 2;
    PcmClip out;
    out.format.setSampleRate(48000);
    out.format.setChannelCount(2);
    out.format.setSampleFormat(QAudioFormat::Float);
    out.data.reserve(frames * 3 * 8);
    for (qsizetype i = 0; i + 1 < frames; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float v = float((in[i] * (3 - k) + in[i + 1] * k) / 3.0 / 32768.0);
            out.data.append(reinterpret_cast<const char*>(&v), 4);
            out.data.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    return out;
}

} // namespace

TEST(SpeechService, StartsIdleAndStopWhileIdleChangesNothing)
{
    SpeechService service;
    Observer seen(service);
    EXPECT_TRUE(service.transcript().isEmpty());
    EXPECT_FALSE(service.isRecording());
    EXPECT_FALSE(service.errorMessage().has_value());
    service.stop();
    EXPECT_FALSE(service.isRecording());
    EXPECT_TRUE(seen.recordingChanges.isEmpty());
}

TEST(SpeechService, RecordedUtteranceGivesPartialsThenFinalTranscript)
{
    // The recording travels the microphone's path: feed chunks, conversion, decoding on the
    // speech thread, results back on this thread.
    const PcmClip clip = test::loadClip("goforward.wav");
    ASSERT_FALSE(clip.data.isEmpty());
    SpeechService::Options options;
    int feeds = 0;
    options.feedFactory = [&]() -> std::unique_ptr<AudioFeed> {
        ++feeds;
        return std::make_unique<PcmFeed>(clip);
    };
    SpeechService service(options);
    Observer seen(service);

    service.start();
    EXPECT_TRUE(service.isStarting());
    ASSERT_TRUE(waitUntil([&] { return seen.recordingChanges.size() >= 2; }, kDecodeTimeoutMs));

    EXPECT_EQ(seen.recordingChanges, (QList<bool>{true, false}));
    EXPECT_EQ(feeds, 1);
    EXPECT_FALSE(service.errorMessage().has_value());
    EXPECT_EQ(service.transcript(), kGoForward);
    ASSERT_GE(seen.transcripts.size(), 3) << seen.transcripts.join(" | ").toStdString();
    EXPECT_EQ(seen.transcripts.last(), kGoForward);
    // Partials arrive while the words come in, each replacing the previous reading; the words
    // heard so far show before the utterance ends.
    const QStringList partials = seen.transcripts.mid(0, seen.transcripts.size() - 1);
    EXPECT_TRUE(std::any_of(partials.begin(), partials.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("go for"));
    })) << seen.transcripts.join(" | ").toStdString();
    EXPECT_TRUE(std::all_of(partials.begin(), partials.end(), [](const QString& text) { return !text.isEmpty(); }));

    // A second dictation with the same service starts from an empty transcript.
    seen.transcripts.clear();
    service.start();
    EXPECT_TRUE(service.transcript().isEmpty());
    EXPECT_EQ(seen.transcripts, QStringList{QString()});
    ASSERT_TRUE(waitUntil([&] { return seen.recordingChanges.size() >= 4; }, kDecodeTimeoutMs));
    EXPECT_EQ(service.transcript(), kGoForward);
}

TEST(SpeechService, ConvertsASoundCardFormatBeforeRecognising)
{
    const PcmClip clip = asSoundCardClip(test::loadClip("goforward.wav"));
    SpeechService::Options options;
    options.feedFactory = [&]() -> std::unique_ptr<AudioFeed> {
        auto feed = std::make_unique<PcmFeed>(clip);
        feed->setChunkDuration(20);
        return feed;
    };
    SpeechService service(options);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return !service.isStarting() && !service.isRecording(); }, kDecodeTimeoutMs));
    EXPECT_FALSE(service.errorMessage().has_value());
    EXPECT_TRUE(service.transcript().startsWith(QStringLiteral("go forward"))) << service.transcript().toStdString();
}

TEST(SpeechService, ComputerWithoutAudioInputReportsNoMicrophone)
{
    SpeechService::Options options;
    options.feedFactory = [] { return std::make_unique<MicrophoneFeed>(QAudioDevice()); };
    SpeechService service(options);
    Observer seen(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.errorMessage().has_value(); }, kDecodeTimeoutMs));
    EXPECT_EQ(service.errorMessage(), QStringLiteral("No microphone input available."));
    EXPECT_EQ(service.errorMessage(), SpeechService::kNoMicrophoneText);
    EXPECT_FALSE(service.isRecording());
    EXPECT_FALSE(service.isStarting());
    EXPECT_TRUE(seen.recordingChanges.isEmpty());
}

TEST(SpeechService, DeviceThatFailsToStartReportsItsReason)
{
    PushFeedFactory feeds;
    feeds.startResult = Error{AudioFeed::kErrorDomain, AudioFeed::StartFailed, QStringLiteral("Device is busy.")};
    SpeechService service(withFeeds(feeds));
    Observer seen(service);
    int errorChanges = 0;
    QObject::connect(&service, &SpeechService::errorMessageChanged, [&] { ++errorChanges; });

    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.errorMessage().has_value(); }, kDecodeTimeoutMs));
    EXPECT_EQ(service.errorText(), QStringLiteral("Could not start microphone: Device is busy."));
    EXPECT_FALSE(service.isRecording());
    EXPECT_TRUE(seen.recordingChanges.isEmpty());

    // The next start clears the error at once, before anything else happens, and retries.
    feeds.startResult = Done{};
    service.start();
    EXPECT_FALSE(service.errorMessage().has_value());
    EXPECT_EQ(errorChanges, 2);
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
    EXPECT_EQ(feeds.calls, 2);
    EXPECT_FALSE(service.errorMessage().has_value());
}

TEST(SpeechService, MissingModelReportsRecognizerUnavailable)
{
    QTemporaryDir empty;
    PushFeedFactory feeds;
    SpeechService::Options options = withFeeds(feeds);
    options.model = SpeechModel::inFolder(empty.path());
    SpeechService service(options);
    Observer seen(service);

    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.errorMessage().has_value(); }, kDecodeTimeoutMs));
    EXPECT_EQ(service.errorText(), QStringLiteral("Speech recognizer unavailable on this computer."));
    EXPECT_FALSE(service.isRecording());
    EXPECT_EQ(feeds.calls, 0) << "the microphone opens only for a usable recogniser";
    EXPECT_TRUE(seen.recordingChanges.isEmpty());
}

TEST(SpeechService, StopEndsTheRecordingAndKeepsTheTranscript)
{
    PushFeedFactory feeds;
    SpeechService service(withFeeds(feeds));
    Observer seen(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));

    const PcmClip clip = test::loadClip("goforward.wav");
    feeds.last()->push(clip.data.left(clip.data.size() * 2 / 3));
    ASSERT_TRUE(
        waitUntil([&] { return service.transcript().startsWith(QStringLiteral("go forward")); }, kDecodeTimeoutMs));
    // More audio is in the speech thread's hands when the user stops.
    feeds.last()->push(clip.data.mid(clip.data.size() * 2 / 3));
    const QString atStop = service.transcript();
    service.stop();

    EXPECT_FALSE(service.isRecording());
    EXPECT_TRUE(feeds.last() == nullptr || feeds.last()->stopped());
    service.waitForWorkerForTesting();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.transcript(), atStop) << "nothing of a stopped recording is applied later";
    EXPECT_EQ(seen.recordingChanges, (QList<bool>{true, false}));

    service.stop();
    EXPECT_EQ(seen.recordingChanges, (QList<bool>{true, false}));
}

TEST(SpeechService, StopThenImmediateStartKeepsTheRecordingsApart)
{
    PushFeedFactory feeds;
    SpeechService service(withFeeds(feeds));
    Observer seen(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));

    // The first recording's audio is queued for the speech thread, then the user stops and
    // starts again before it has been decoded.
    feeds.last()->push(test::loadClip("something.wav").data, 512);
    service.stop();
    service.start();
    EXPECT_TRUE(service.transcript().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
    ASSERT_EQ(feeds.created.size(), 2u);
    EXPECT_TRUE(service.transcript().isEmpty());

    feeds.last()->push(test::loadClip("goforward.wav").data);
    feeds.last()->end();
    ASSERT_TRUE(waitUntil([&] { return !service.isRecording(); }, kDecodeTimeoutMs));
    EXPECT_EQ(service.transcript(), kGoForward);
    for (const QString& text : seen.transcripts) {
        EXPECT_FALSE(text.contains(QStringLiteral("some"))) << text.toStdString();
    }
}

TEST(SpeechService, LateResultOfAStoppedRecordingIsIgnored)
{
    PushFeedFactory feeds;
    SpeechService service(withFeeds(feeds));
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
    const quint64 first = service.generationForTesting();
    service.stop();
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
    const quint64 second = service.generationForTesting();
    ASSERT_NE(first, second);

    // Results reach the service as queued calls from the speech thread; one of the first
    // recording arrives only now.
    auto deliver = [&](quint64 generation, const char* text, bool final) {
        QMetaObject::invokeMethod(&service, "onHypothesis", Qt::QueuedConnection, Q_ARG(quint64, generation),
                                  Q_ARG(QString, QString::fromLatin1(text)), Q_ARG(bool, final));
        QCoreApplication::processEvents();
    };
    deliver(first, "stale words", false);
    deliver(first, "stale words", true);
    EXPECT_TRUE(service.transcript().isEmpty());
    EXPECT_TRUE(service.isRecording());

    deliver(second, "fresh", false);
    EXPECT_EQ(service.transcript(), QStringLiteral("fresh"));
    deliver(second, "fresh words", true);
    EXPECT_EQ(service.transcript(), QStringLiteral("fresh words"));
    EXPECT_FALSE(service.isRecording());

    deliver(second, "after the end", false);
    EXPECT_EQ(service.transcript(), QStringLiteral("fresh words"));
}

TEST(SpeechService, ReleasedWhileBusyClosesTheInputWithoutCrashing)
{
    PushFeedFactory feeds;
    {
        SpeechService service(withFeeds(feeds));
        service.start();
        ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
        feeds.last()->push(test::loadClip("goforward.wav").data, 256);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(feeds.created.back().isNull());

    // Released while the model may still be loading.
    auto service = std::make_unique<SpeechService>(withFeeds(feeds));
    service->start();
    service.reset();
    QCoreApplication::processEvents();
}

TEST(SpeechService, DecoderIsBorrowedOnlyWhileRecording)
{
    // A loaded decoder is large; screens that keep a service around must not each hold one.
    PushFeedFactory feeds;
    SpeechService first(withFeeds(feeds));
    SpeechService second(withFeeds(feeds));

    first.start();
    ASSERT_TRUE(waitUntil([&] { return first.isRecording(); }, kDecodeTimeoutMs));
    EXPECT_EQ(RecogniserPool::idleCount(), 0u);
    feeds.last()->push(test::loadClip("goforward.wav").data);
    feeds.last()->end();
    ASSERT_TRUE(waitUntil([&] { return !first.isRecording(); }, kDecodeTimeoutMs));
    first.waitForWorkerForTesting();
    EXPECT_EQ(RecogniserPool::idleCount(), 1u);

    // The other service takes the same decoder, and a failed start gives it back.
    feeds.startResult = Error{AudioFeed::kErrorDomain, AudioFeed::NoDevice, QString()};
    second.start();
    ASSERT_TRUE(waitUntil([&] { return second.errorMessage().has_value(); }, kDecodeTimeoutMs));
    second.waitForWorkerForTesting();
    EXPECT_EQ(RecogniserPool::idleCount(), 1u);

    feeds.startResult = Done{};
    second.start();
    ASSERT_TRUE(waitUntil([&] { return second.isRecording(); }, kDecodeTimeoutMs));
    EXPECT_EQ(RecogniserPool::idleCount(), 0u);
    second.stop();
    second.waitForWorkerForTesting();
    EXPECT_EQ(RecogniserPool::idleCount(), 1u);
}

TEST(SpeechService, RecognitionFailureEndsTheRecordingQuietlyAndKeepsThePartialTranscript)
{
    PushFeedFactory feeds;
    SpeechService service(withFeeds(feeds));
    Observer seen(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isRecording(); }, kDecodeTimeoutMs));
    const quint64 current = service.generationForTesting();

    const PcmClip clip = test::loadClip("goforward.wav");
    feeds.last()->push(clip.data.left(clip.data.size() * 2 / 3));
    ASSERT_TRUE(
        waitUntil([&] { return service.transcript().startsWith(QStringLiteral("go forward")); }, kDecodeTimeoutMs));
    service.waitForWorkerForTesting();
    QCoreApplication::processEvents();
    const QString partial = service.transcript();

    // Failures reach the service as queued calls from the speech thread, like results. One of an
    // earlier recording changes nothing; one of the current recording ends it without a message.
    auto fail = [&](quint64 generation) {
        QMetaObject::invokeMethod(&service, "onFailed", Qt::QueuedConnection, Q_ARG(quint64, generation));
        QCoreApplication::processEvents();
    };
    fail(current - 1);
    EXPECT_TRUE(service.isRecording());
    fail(current);
    EXPECT_FALSE(service.isRecording());
    EXPECT_FALSE(service.errorMessage().has_value());
    EXPECT_EQ(service.transcript(), partial);
    EXPECT_TRUE(feeds.last() == nullptr || feeds.last()->stopped());

    // The rest of the audio, already on its way, is not applied.
    service.waitForWorkerForTesting();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.transcript(), partial);
    EXPECT_EQ(seen.recordingChanges, (QList<bool>{true, false}));
}

TEST(SpeechService, InputInAFormatTheRecogniserCannotReadEndsTheRecordingQuietly)
{
    // The speech thread refuses audio it cannot convert; the recording ends without an error
    // text and the decoder goes back for the next dictation.
    PushFeedFactory feeds;
    feeds.format = QAudioFormat();
    SpeechService service(withFeeds(feeds));
    Observer seen(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return seen.recordingChanges.size() >= 2; }, kDecodeTimeoutMs));
    EXPECT_EQ(seen.recordingChanges, (QList<bool>{true, false}));
    EXPECT_FALSE(service.errorMessage().has_value());
    EXPECT_TRUE(service.transcript().isEmpty());
    service.waitForWorkerForTesting();
    EXPECT_EQ(RecogniserPool::idleCount(), 1u);
}
