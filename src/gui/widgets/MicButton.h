#pragma once

#include <QPointer>
#include <QToolButton>

class QVariantAnimation;

namespace kv {

// Starts and stops dictation. `speech` is the caller's dictation service (a SpeechService, or any
// QObject with a notifying `isRecording` property and `start()`/`stop()` slots). The button neither
// reads nor writes the transcript.
class MicButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MicButton(QObject* speech, QWidget* parent = nullptr);

    QString symbol() const;

private slots:
    void refresh();

private:
    void toggle();

    QPointer<QObject> m_speech;
    bool m_recording = false;
    QVariantAnimation* m_pulse;
    int m_pulseStep = -1;
};

} // namespace kv
