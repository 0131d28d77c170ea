#pragma once

#include "FakeHttpServer.h"
#include "ScopedEnv.h"
#include "ScopedZone.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace kv::test {

// Runs the event loop until `done()` holds or a generous limit passes.
template <typename Predicate>
bool spinUntil(Predicate done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One piece of an Anthropic reply stream as the service sends it.
inline QByteArray anthropicDelta(const QString& text)
{
    const QJsonObject event{{"type", "content_block_delta"},
                            {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}};
    return "event: content_block_delta\ndata: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// The end of an Anthropic reply stream; without it a stream counts as cut short.
inline QByteArray anthropicStop()
{
    return "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
}

// An Anthropic reply whose text is `answer` as compact JSON.
inline QByteArray anthropicReply(const QJsonObject& answer)
{
    const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}).toJson();
}

// Every AI provider points at its own fake on 127.0.0.1 while this lives; dates in prompts and
// replies are read in the local zone, so it is pinned meanwhile. Each variable is put back as it was.
class PointedAIProviders
{
public:
    PointedAIProviders(const FakeHttpServer& anthropic, const FakeHttpServer& openai, const FakeHttpServer& gemini)
        : m_anthropic("QUORB_URL_ANTHROPIC", anthropic.baseUrl().toUtf8())
        , m_openai("QUORB_URL_OPENAI", openai.baseUrl().toUtf8())
        , m_gemini("QUORB_URL_GEMINI", gemini.baseUrl().toUtf8())
    {
    }

private:
    ScopedZone m_zone{"UTC"};
    ScopedEnv m_anthropic;
    ScopedEnv m_openai;
    ScopedEnv m_gemini;
};

} // namespace kv::test
