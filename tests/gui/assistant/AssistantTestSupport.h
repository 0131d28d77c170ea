#pragma once

#include "FakeHttpServer.h"
#include "TempStore.h"

#include "core/ai/AssistantSession.h"
#include "core/model/ChatMessage.h"
#include "gui/assistant/AssistantView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace kv::test {

// Stands in for the dictation service: the same properties, signals and slots, driven by the test.
class FakeDictation : public QObject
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

template <typename Predicate>
bool spinUntil(Predicate done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

inline QByteArray anthropicDelta(const QString& text)
{
    const QJsonObject event{{"type", "content_block_delta"},
                            {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}};
    return "event: content_block_delta\ndata: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// The page over a store in a temporary folder, with the AI services faked on 127.0.0.1.
class AssistantViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        qputenv("QUORB_URL_ANTHROPIC", anthropic.baseUrl().toUtf8());
        qputenv("QUORB_URL_OPENAI", openai.baseUrl().toUtf8());
        qputenv("QUORB_URL_GEMINI", gemini.baseUrl().toUtf8());
        setKeys(QStringLiteral("sk-ant"), QString(), QString());
    }
    void TearDown() override
    {
        view.reset();
        for (const char* name : {"QUORB_URL_ANTHROPIC", "QUORB_URL_OPENAI", "QUORB_URL_GEMINI"})
            qunsetenv(name);
    }

    void setKeys(const QString& anthropicKey, const QString& openAIKey, const QString& googleKey)
    {
        store->edit([&](AppData& d) {
            d.settings.apiKey = anthropicKey;
            d.settings.openAIKey = openAIKey;
            d.settings.googleKey = googleKey;
        });
    }
    AssistantView& open()
    {
        view = std::make_unique<AssistantView>(*store, &speech);
        view->resize(1000, 600);
        view->show();
        return *view;
    }
    bool idle()
    {
        return spinUntil([this] { return !view->session().isBusy(); });
    }
    QJsonObject lastBody(const FakeHttpServer& server) const
    {
        return QJsonDocument::fromJson(server.lastRequest().body).object();
    }

    TempStore store;
    FakeDictation speech;
    FakeHttpServer anthropic;
    FakeHttpServer openai;
    FakeHttpServer gemini;
    std::unique_ptr<AssistantView> view;
};

} // namespace kv::test
