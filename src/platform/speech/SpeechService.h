#pragma once

#include "AudioFeed.h"
#include "SpeechModel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QThread;

namespace kv {

class RecognitionWorker;

// Dictation: live microphone audio becomes a transcript while the user speaks. Lives on the GUI
// thread with one owner (the screen that creates it); decoding runs on a thread of its own and
// every result comes back here. A result of a recording that has been stopped never reaches the
// transcript, also when a new recording has begun in the meantime.
class SpeechService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)

public:
    static const QString kUnavailableText;
    static const QString kNoMicrophoneText;
    static const QString kStartFailedPrefix;

    struct Options
    {
        SpeechModel model = SpeechModel::installed();
        // Empty: the system's default microphone.
        AudioFeedFactory feedFactory;
    };

    // An idle service on the installed model and the default microphone. Loads nothing and
    // opens no device until start().
    explicit SpeechService(QObject* parent = nullptr);
    explicit SpeechService(Options options, QObject* parent = nullptr);
    ~SpeechService() override;

    // The best reading of the current recording so far, replaced on every result; kept after
    // the recording ends.
    QString transcript() const { return m_transcript; }
    // True from a successful start of the audio input until the recording ends.
    bool isRecording() const { return m_phase == Phase::Recording; }
    // The last failure to start; cleared by start().
    std::optional<QString> errorMessage() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // Between start() and the audio input running (the model may be loading).
    bool isStarting() const { return m_phase == Phase::Starting; }

    // Blocks until the speech thread has done everything handed to it so far.
    void waitForWorkerForTesting();
    quint64 generationForTesting() const { return m_generation; }

public slots:
    // Clears the error and the transcript and begins a recording. A recording in progress is
    // ended first.
    void start();
    // Ends the recording: the audio input stops, isRecording becomes false, the transcript
    // stays, and nothing the recogniser still had in hand for it is applied. Safe when idle.
    void stop();

signals:
    void transcriptChanged(const QString& transcript);
    void isRecordingChanged(bool isRecording);
    void errorMessageChanged();

private slots:
    void onPrepared(quint64 generation, bool ok);
    void onHypothesis(quint64 generation, const QString& text, bool final);
    void onFailed(quint64 generation);

private:
    enum class Phase
    {
        Idle,
        Starting,
        Recording,
    };

    std::unique_ptr<AudioFeed> createFeed() const;
    void beginRecording(quint64 generation);
    void stopEngineOnly();
    // Tells the speech thread that the current recording is over, so it drops its audio and
    // hands the decoder back.
    void releaseWorker();
    void setPhase(Phase phase);
    void setTranscript(const QString& text);
    void setError(std::optional<QString> text);
    template <typename F>
    void post(F&& work);

    Options m_options;
    QThread* m_thread = nullptr;
    RecognitionWorker* m_worker = nullptr;
    std::unique_ptr<AudioFeed> m_feed;
    Phase m_phase = Phase::Idle;
    quint64 m_generation = 0;
    QString m_transcript;
    std::optional<QString> m_error;
};

} // namespace kv
