#pragma once

#include "FakeHttpServer.h"

#include "core/ai/AIService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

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

// Collects what one asynchronous call delivers: its deltas and its one completion.
template <typename T>
struct Outcome
{
    QStringList deltas;
    std::optional<Result<T>> result;
    int completions = 0;

    AIService::Completion<T> completion()
    {
        return [this](Result<T> r) {
            ++completions;
            result.emplace(std::move(r));
        };
    }
    AIService::DeltaHandler onDelta()
    {
        return [this](const QString& delta) { deltas.append(delta); };
    }
    bool wait()
    {
        return spinUntil([this] { return result.has_value(); });
    }
    const T& value() const { return result->value(); }
    const Error& error() const { return result->error(); }
};

// Every outside service points at its own fake on 127.0.0.1 for the test's lifetime.
class AIServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dates in prompts and replies are read in the local zone; pin it.
        qputenv("TZ", "UTC");
        tzset();
        qputenv("QUORB_URL_ANTHROPIC", anthropic.baseUrl().toUtf8());
        qputenv("QUORB_URL_OPENAI", openai.baseUrl().toUtf8());
        qputenv("QUORB_URL_GEMINI", gemini.baseUrl().toUtf8());
        qputenv("QUORB_URL_SHEETS", sheets.baseUrl().toUtf8());
    }
    void TearDown() override
    {
        for (const char* name : {"QUORB_URL_ANTHROPIC", "QUORB_URL_OPENAI", "QUORB_URL_GEMINI", "QUORB_URL_SHEETS"})
            qunsetenv(name);
    }

    static QJsonObject bodyOf(const FakeHttpServer::Request& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    QObject context;
    FakeHttpServer anthropic;
    FakeHttpServer openai;
    FakeHttpServer gemini;
    FakeHttpServer sheets;
};

inline QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace kv::test
