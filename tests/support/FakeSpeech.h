#pragma once

#include <QObject>
#include <QString>

namespace kv::test {

// Stands in for the dictation service: the same properties, signals and slots, driven by the test.
class FakeSpeech : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    QString transcript() const { return m_transcript; }
    bool isRecording() const { return m_recording; }
    QString errorMessage() const { return m_error; }

    int starts = 0;
    int stops = 0;

    // A partial result (or the reset to empty when dictation starts).
    void say(const QString& text)
    {
        m_transcript = text;
        emit transcriptChanged(text);
    }
    void fail(const QString& message)
    {
        m_error = message;
        emit errorMessageChanged();
    }

public slots:
    void start()
    {
        ++starts;
        m_error.clear();
        emit errorMessageChanged();
        say(QString());
        setRecording(true);
    }
    void stop()
    {
        ++stops;
        setRecording(false);
    }

signals:
    void transcriptChanged(const QString& transcript);
    void isRecordingChanged(bool isRecording);
    void errorMessageChanged();

private:
    void setRecording(bool on)
    {
        if (m_recording == on)
            return;
        m_recording = on;
        emit isRecordingChanged(on);
    }

    QString m_transcript;
    bool m_recording = false;
    QString m_error;
};

} // namespace kv::test
