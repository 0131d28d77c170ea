#pragma once

#include "EventLoop.h"
#include "FakeAIProviders.h"

#include "core/ai/AIService.h"

#include <QCoreApplication>
#include <QJsonArray>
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
        pointed.emplace(anthropic, openai, gemini);
        sheetsUrl.emplace("QUORB_URL_SHEETS", sheets.baseUrl().toUtf8());
    }
    void TearDown() override
    {
        sheetsUrl.reset();
        pointed.reset();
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
    std::optional<PointedAIProviders> pointed;
    std::optional<ScopedEnv> sheetsUrl;
};

inline QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A provider's reply whose text is `text`.
inline QByteArray anthropicText(const QString& text)
{
    return json({{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}});
}

inline QByteArray openAIText(const QString& text)
{
    return json({{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", text}}}}}}});
}

} // namespace kv::test
