/*
 * Runs dictation for the UI thread. It owns the audio feed and a RecognitionWorker on its own
 * thread, and reports the phase, transcript and error. start() raises the generation and asks the
 * worker to prepare. onPrepared() opens the feed and wires its chunks and its end to worker calls.
 * Hypotheses return through onHypothesis() until a final one or a failure stops the engine. Each
 * cross-thread call is queued with its generation, and setLiveGeneration() lets the worker drop
 * work for a recording that was already stopped.
 */
#include "SpeechService.h"

#include "MicrophoneFeed.h"
#include "RecognitionWorker.h"

#include <QThread>

namespace kv {

const QString SpeechService::kUnavailableText = QStringLiteral("Speech recognizer unavailable on this computer.");
const QString SpeechService::kNoMicrophoneText = QStringLiteral("No microphone input available.");
const QString SpeechService::kStartFailedPrefix = QStringLiteral("Could not start microphone: ");

SpeechService::SpeechService(QObject* parent)
    : SpeechService(Options{}, parent)
{
}

SpeechService::SpeechService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

SpeechService::~SpeechService()
{
    // The microphone must not stay open; everything else is dropped without notifications.
    if (m_feed) {
        // Disconnecting first keeps anything the feed emits while stopping from reaching this
        // object.
        m_feed->disconnect(this);
        m_feed->stop();
        m_feed.reset();
    }
    if (m_thread) {
        // Zeroing the live generation makes calls still queued do nothing. The thread is finished
        // before the worker is deleted, because the worker lives on it, and its destructor returns
        // the decoder to the pool.
        m_worker->setLiveGeneration(0);
        m_thread->quit();
        m_thread->wait();
        delete m_worker;
    }
}

template <typename F>
void SpeechService::post(F&& work)
{
    // Queued calls run on the worker's thread in the order they were posted.
    QMetaObject::invokeMethod(m_worker, std::forward<F>(work), Qt::QueuedConnection);
}

void SpeechService::start()
{
    // A recording already running or starting is ended before the new one begins.
    if (m_phase != Phase::Idle) {
        stopEngineOnly();
    }
    setError(std::nullopt);
    setTranscript(QString());

    // The thread and worker are created on the first start and then reused by every later
    // recording.
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("speech"));
        m_worker = new RecognitionWorker(m_options.model);
        m_worker->moveToThread(m_thread);
        connect(m_worker, &RecognitionWorker::prepared, this, &SpeechService::onPrepared);
        connect(m_worker, &RecognitionWorker::hypothesis, this, &SpeechService::onHypothesis);
        connect(m_worker, &RecognitionWorker::failed, this, &SpeechService::onFailed);
        m_thread->start();
    }

    // Example: a second start makes the generation 2, so any answer still tagged 1 is ignored by
    // the handlers.
    const quint64 generation = ++m_generation;
    m_worker->setLiveGeneration(generation);
    setPhase(Phase::Starting);
    RecognitionWorker* worker = m_worker;
    post([worker, generation] { worker->prepare(generation); });
}

void SpeechService::stop()
{
    stopEngineOnly();
}

void SpeechService::onPrepared(quint64 generation, bool ok)
{
    // Answers from a superseded start, or arriving after stop(), are ignored.
    if (generation != m_generation || m_phase != Phase::Starting) {
        return;
    }
    if (!ok) {
        releaseWorker();
        setPhase(Phase::Idle);
        setError(kUnavailableText);
        return;
    }
    beginRecording(generation);
}

void SpeechService::beginRecording(quint64 generation)
{
    std::unique_ptr<AudioFeed> feed = createFeed();
    // A missing feed is treated like a computer without audio input.
    Status started = feed ? feed->start() : Status(Error{AudioFeed::kErrorDomain, AudioFeed::NoDevice, {}});
    if (!started) {
        releaseWorker();
        setPhase(Phase::Idle);
        const Error& error = started.error();
        setError(error.code == AudioFeed::NoDevice ? kNoMicrophoneText : kStartFailedPrefix + error.message);
        return;
    }

    RecognitionWorker* worker = m_worker;
    const QAudioFormat format = feed->format();
    // Posting begin before connecting pcmReady queues it ahead of every audio call, so the
    // utterance is open before the first chunk.
    post([worker, generation, format] { worker->begin(generation, format); });
    connect(feed.get(), &AudioFeed::pcmReady, this, [this, worker, generation](const QByteArray& bytes) {
        post([worker, generation, bytes] { worker->audio(generation, bytes); });
    });
    connect(feed.get(), &AudioFeed::ended, this, [this, worker, generation] {
        // A stopped or superseded recording ignores a late end signal.
        if (generation != m_generation || !m_feed) {
            return;
        }
        // The recording stays on until the recogniser has read the rest and answered finally.
        m_feed->disconnect(this);
        m_feed->stop();
        // The phase stays Recording, so the final hypothesis from finish() can still arrive and
        // end the recording.
        m_feed.release()->deleteLater();
        post([worker, generation] { worker->finish(generation); });
    });
    m_feed = std::move(feed);
    setPhase(Phase::Recording);
}

void SpeechService::onHypothesis(quint64 generation, const QString& text, bool final)
{
    if (generation != m_generation || m_phase != Phase::Recording) {
        return;
    }
    setTranscript(text);
    if (final) {
        // The final reading ends the recording through the same path as stop().
        stopEngineOnly();
    }
}

void SpeechService::onFailed(quint64 generation)
{
    // A recogniser failure ends the recording quietly, keeping what was read so far.
    if (generation == m_generation && m_phase == Phase::Recording) {
        stopEngineOnly();
    }
}

void SpeechService::stopEngineOnly()
{
    if (m_feed) {
        m_feed->disconnect(this);
        m_feed->stop();
        // Later, because this may run while the feed is emitting.
        m_feed.release()->deleteLater();
    }
    releaseWorker();
    setPhase(Phase::Idle);
}

void SpeechService::releaseWorker()
{
    if (m_worker) {
        // Zeroing the live generation drops queued audio at once. The worker's cancel() returns
        // the decoder only if this generation still owns it.
        m_worker->setLiveGeneration(0);
        RecognitionWorker* worker = m_worker;
        const quint64 generation = m_generation;
        post([worker, generation] { worker->cancel(generation); });
    }
}

std::unique_ptr<AudioFeed> SpeechService::createFeed() const
{
    if (m_options.feedFactory) {
        return m_options.feedFactory();
    }
    // With no input device, the feed receives a null device.
    return std::make_unique<MicrophoneFeed>(MicrophoneFeed::defaultDevice());
}

void SpeechService::waitForWorkerForTesting()
{
    if (m_worker) {
        // Returns only once the worker thread has run everything posted before this call.
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
    }
}

void SpeechService::setPhase(Phase phase)
{
    // isRecordingChanged is emitted only when isRecording() differs before and after the update.
    const bool wasRecording = isRecording();
    m_phase = phase;
    if (wasRecording != isRecording()) {
        emit isRecordingChanged(isRecording());
    }
}

void SpeechService::setTranscript(const QString& text)
{
    if (text != m_transcript) {
        m_transcript = text;
        emit transcriptChanged(m_transcript);
    }
}

void SpeechService::setError(std::optional<QString> text)
{
    // Clearing an error that is already absent emits nothing.
    if (text != m_error) {
        m_error = std::move(text);
        emit errorMessageChanged();
    }
}

} // namespace kv
