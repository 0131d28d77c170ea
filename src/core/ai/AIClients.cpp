// The three provider clients and the plain-text request by model.
#include "ai/AIService.h"

#include "ai/AIHttp.h"
#include "ai/AIText.h"
#include "model/Catalogues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace kv {

namespace {

constexpr int kStreamTimeout = 300;
constexpr int kOneShotTimeout = 180;

QByteArray compact(const QJsonObject& body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The error of a failed status: the service's own message when its body carries one, else the
// body text itself.
Error httpFailure(const aihttp::Response& response, const QString& apiKey)
{
    const QString text = aihttp::decodeUtf8OrEmpty(response.body);
    const QString message = AIService::extractErrorMessage(text).value_or(text);
    return AIError::http(response.status, aitext::redact(message, apiKey));
}

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The payload of a server-sent "data: " line, when it is a JSON object.
std::optional<QJsonObject> dataLineObject(const QByteArray& line)
{
    static const QByteArray prefix("data: ");
    if (!line.startsWith(prefix))
        return std::nullopt;
    const QByteArray rest = line.mid(prefix.size());
    if (rest == "[DONE]")
        return std::nullopt;
    return parseObject(rest);
}

bool isListOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            return false;
    }
    return true;
}

QJsonObject textPart(const QString& text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

using DeltaReader = std::function<QStringList(const QJsonObject& event)>;

// Runs a streaming request whose 200 body is server-sent events: each line's text deltas go to
// onDelta in order, and the completion gets all of them joined.
void runStream(const aihttp::Request& request, const QString& apiKey, QObject* context, DeltaReader readDeltas,
               AIService::DeltaHandler onDelta, AIService::Completion<QString> done)
{
    auto reply = std::make_shared<QString>();
    QPointer<QObject> guard(context);
    auto onLine = [reply, guard, readDeltas = std::move(readDeltas), onDelta](const QByteArray& line) {
        const std::optional<QJsonObject> event = dataLineObject(line);
        if (!event)
            return;
        for (const QString& delta : readDeltas(*event)) {
            reply->append(delta);
            if (onDelta)
                aihttp::deliver(guard, [onDelta, delta] { onDelta(delta); });
        }
    };
    aihttp::sendStreaming(request, context, std::move(onLine),
                          [reply, apiKey, done = std::move(done)](Result<aihttp::Response> result) {
                              if (!result.ok())
                                  return done(result.error());
                              if (result.value().status != 200)
                                  return done(httpFailure(result.value(), apiKey));
                              done(*reply);
                          });
}

// Runs a one-shot request and hands a 200 body to `read`.
void runOneShot(const aihttp::Request& request, const QString& apiKey, QObject* context,
                std::function<Result<QString>(const QByteArray& body)> read, AIService::Completion<QString> done)
{
    aihttp::send(request, context,
                 [apiKey, read = std::move(read), done = std::move(done)](Result<aihttp::Response> result) {
                     if (!result.ok())
                         return done(result.error());
                     if (result.value().status != 200)
                         return done(httpFailure(result.value(), apiKey));
                     done(read(result.value().body));
                 });
}

bool failWithoutKey(const QString& apiKey, QObject* context, const AIService::Completion<QString>& done)
{
    if (!apiKey.isEmpty())
        return false;
    aihttp::deliverLater(context, [done] { done(AIError::noKey()); });
    return true;
}

aihttp::Request anthropicRequest(const QJsonObject& body, const QString& apiKey, int timeout)
{
    aihttp::Request request;
    request.url = AIService::endpoint();
    request.headers = {
        {"Content-Type", "application/json"}, {"x-api-key", apiKey.toUtf8()}, {"anthropic-version", "2023-06-01"}};
    request.body = compact(body);
    request.timeoutSeconds = timeout;
    return request;
}

aihttp::Request openAIRequest(const QJsonObject& body, const QString& apiKey, int timeout)
{
    aihttp::Request request;
    request.url = aihttp::serviceUrl(aihttp::Service::OpenAI, QStringLiteral("/v1/chat/completions"));
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + apiKey.toUtf8()}};
    request.body = compact(body);
    request.timeoutSeconds = timeout;
    return request;
}

// The key travels in a header, never in the address, so it cannot leak through logs or errors.
aihttp::Request geminiRequest(const QString& model, const QString& method, const QString& query,
                              const QJsonObject& body, const QString& apiKey, int timeout)
{
    aihttp::Request request;
    const QString path = QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) +
                         QLatin1Char(':') + method;
    request.url = aihttp::serviceUrl(aihttp::Service::Gemini, path, query);
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", apiKey.toUtf8()}};
    request.body = compact(body);
    request.timeoutSeconds = timeout;
    return request;
}

QJsonObject geminiSystem(const QString& system)
{
    return QJsonObject{{QStringLiteral("parts"), QJsonArray{textPart(system)}}};
}

} // namespace

QUrl AIService::endpoint()
{
    return aihttp::serviceUrl(aihttp::Service::Anthropic, QStringLiteral("/v1/messages"));
}

// --- Anthropic --------------------------------------------------------------------------------

void AIService::stream(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                       const QString& apiKey, int maxTokens, QObject* context, DeltaHandler onDelta,
                       Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    QJsonArray wireMessages;
    for (const ChatMessage& message : messages)
        wireMessages.append(
            QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.text}});
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("max_tokens"), maxTokens},
                           {QStringLiteral("stream"), true},
                           {QStringLiteral("system"), system},
                           {QStringLiteral("messages"), wireMessages}};
    auto readDeltas = [](const QJsonObject& event) -> QStringList {
        const QJsonValue eventType = event.value(QLatin1String("type"));
        if (!eventType.isString() || eventType.toString() != QLatin1String("content_block_delta"))
            return {};
        const QJsonValue delta = event.value(QLatin1String("delta"));
        if (!delta.isObject())
            return {};
        const QJsonObject d = delta.toObject();
        const QJsonValue type = d.value(QLatin1String("type"));
        const QJsonValue text = d.value(QLatin1String("text"));
        if (!type.isString() || type.toString() != QLatin1String("text_delta") || !text.isString())
            return {};
        return {text.toString()};
    };
    runStream(anthropicRequest(body, apiKey, kStreamTimeout), apiKey, context, readDeltas, std::move(onDelta),
              std::move(done));
}

void AIService::complete(const QString& prompt, const QString& system, const QString& model, const QString& apiKey,
                         int maxTokens, const std::optional<QJsonObject>& jsonSchema, QObject* context,
                         Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("system"), system},
        {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                            {QStringLiteral("content"), prompt}}}}};
    if (jsonSchema) {
        const QJsonObject format{{QStringLiteral("type"), QStringLiteral("json_schema")},
                                 {QStringLiteral("schema"), *jsonSchema}};
        body.insert(QStringLiteral("output_config"), QJsonObject{{QStringLiteral("format"), format}});
    }
    auto read = [](const QByteArray& bytes) -> Result<QString> {
        const std::optional<QJsonObject> top = parseObject(bytes);
        if (!top || !isListOfObjects(top->value(QLatin1String("content"))))
            return AIError::malformed();
        for (const QJsonValue& block : top->value(QLatin1String("content")).toArray()) {
            const QJsonObject b = block.toObject();
            const QJsonValue type = b.value(QLatin1String("type"));
            const QJsonValue text = b.value(QLatin1String("text"));
            if (type.isString() && type.toString() == QLatin1String("text") && text.isString())
                return text.toString();
        }
        return AIError::malformed();
    };
    runOneShot(anthropicRequest(body, apiKey, kOneShotTimeout), apiKey, context, read, std::move(done));
}

// --- OpenAI -----------------------------------------------------------------------------------

void AIService::streamOpenAI(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, int maxTokens, QObject* context, DeltaHandler onDelta,
                             Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    QJsonArray wireMessages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}}};
    for (const ChatMessage& message : messages) {
        const QString role =
            message.role == QLatin1String("assistant") ? QStringLiteral("assistant") : QStringLiteral("user");
        wireMessages.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), message.text}});
    }
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("stream"), true},
                           {QStringLiteral("max_tokens"), maxTokens},
                           {QStringLiteral("messages"), wireMessages}};
    auto readDeltas = [](const QJsonObject& event) -> QStringList {
        const QJsonValue choices = event.value(QLatin1String("choices"));
        if (!isListOfObjects(choices) || choices.toArray().isEmpty())
            return {};
        const QJsonValue delta = choices.toArray().first().toObject().value(QLatin1String("delta"));
        if (!delta.isObject())
            return {};
        const QJsonValue content = delta.toObject().value(QLatin1String("content"));
        if (!content.isString())
            return {};
        return {content.toString()};
    };
    runStream(openAIRequest(body, apiKey, kStreamTimeout), apiKey, context, readDeltas, std::move(onDelta),
              std::move(done));
}

void AIService::completeOpenAIJSON(const QString& prompt, const QString& system, const QString& model,
                                   const QString& apiKey, int maxTokens, QObject* context, Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}},
        {QStringLiteral("messages"),
         QJsonArray{
             QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
             QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}}}}};
    auto read = [](const QByteArray& bytes) -> Result<QString> {
        const std::optional<QJsonObject> top = parseObject(bytes);
        if (!top)
            return AIError::malformed();
        const QJsonValue choices = top->value(QLatin1String("choices"));
        if (!isListOfObjects(choices) || choices.toArray().isEmpty())
            return AIError::malformed();
        const QJsonValue message = choices.toArray().first().toObject().value(QLatin1String("message"));
        if (!message.isObject())
            return AIError::malformed();
        const QJsonValue content = message.toObject().value(QLatin1String("content"));
        if (!content.isString())
            return AIError::malformed();
        return extractJSON(content.toString());
    };
    runOneShot(openAIRequest(body, apiKey, kOneShotTimeout), apiKey, context, read, std::move(done));
}

// --- Gemini -----------------------------------------------------------------------------------

void AIService::streamGemini(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, QObject* context, DeltaHandler onDelta, Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    QJsonArray contents;
    for (const ChatMessage& message : messages) {
        const QString role =
            message.role == QLatin1String("assistant") ? QStringLiteral("model") : QStringLiteral("user");
        contents.append(
            QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("parts"), QJsonArray{textPart(message.text)}}});
    }
    const QJsonObject body{{QStringLiteral("system_instruction"), geminiSystem(system)},
                           {QStringLiteral("contents"), contents}};
    auto readDeltas = [](const QJsonObject& event) -> QStringList {
        const QJsonValue candidates = event.value(QLatin1String("candidates"));
        if (!isListOfObjects(candidates) || candidates.toArray().isEmpty())
            return {};
        const QJsonValue content = candidates.toArray().first().toObject().value(QLatin1String("content"));
        if (!content.isObject())
            return {};
        const QJsonValue parts = content.toObject().value(QLatin1String("parts"));
        if (!isListOfObjects(parts))
            return {};
        QStringList deltas;
        for (const QJsonValue& part : parts.toArray()) {
            const QJsonValue text = part.toObject().value(QLatin1String("text"));
            if (text.isString())
                deltas.append(text.toString());
        }
        return deltas;
    };
    runStream(geminiRequest(model, QStringLiteral("streamGenerateContent"), QStringLiteral("alt=sse"), body, apiKey,
                            kStreamTimeout),
              apiKey, context, readDeltas, std::move(onDelta), std::move(done));
}

void AIService::completeGeminiJSON(const QString& prompt, const QString& system, const QString& model,
                                   const QString& apiKey, int maxTokens, QObject* context, Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    const QJsonObject body{
        {QStringLiteral("system_instruction"), geminiSystem(system)},
        {QStringLiteral("contents"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                            {QStringLiteral("parts"), QJsonArray{textPart(prompt)}}}}},
        {QStringLiteral("generationConfig"),
         QJsonObject{{QStringLiteral("responseMimeType"), QStringLiteral("application/json")},
                     {QStringLiteral("maxOutputTokens"), maxTokens}}}};
    auto read = [](const QByteArray& bytes) -> Result<QString> {
        const std::optional<QJsonObject> top = parseObject(bytes);
        if (!top)
            return AIError::malformed();
        const QJsonValue candidates = top->value(QLatin1String("candidates"));
        if (!isListOfObjects(candidates) || candidates.toArray().isEmpty())
            return AIError::malformed();
        const QJsonValue content = candidates.toArray().first().toObject().value(QLatin1String("content"));
        if (!content.isObject())
            return AIError::malformed();
        const QJsonValue parts = content.toObject().value(QLatin1String("parts"));
        if (!isListOfObjects(parts))
            return AIError::malformed();
        QString joined;
        for (const QJsonValue& part : parts.toArray()) {
            const QJsonValue text = part.toObject().value(QLatin1String("text"));
            if (text.isString())
                joined += text.toString();
        }
        return extractJSON(joined);
    };
    runOneShot(geminiRequest(model, QStringLiteral("generateContent"), QString(), body, apiKey, kOneShotTimeout),
               apiKey, context, read, std::move(done));
}

// --- By model ---------------------------------------------------------------------------------

void AIService::completeAny(const QString& prompt, const QString& system, const QString& model, const Keys& keys,
                            int maxTokens, QObject* context, Completion<QString> done)
{
    const QList<ChatMessage> conversation{ChatMessage(QStringLiteral("user"), prompt)};
    switch (AIModel::providerFor(model)) {
    case AIProvider::Anthropic:
        return complete(prompt, system, model, keys.anthropic, maxTokens, std::nullopt, context, std::move(done));
    case AIProvider::OpenAI:
        return streamOpenAI(conversation, system, model, keys.openai, maxTokens, context, {}, std::move(done));
    case AIProvider::Google:
        return streamGemini(conversation, system, model, keys.google, context, {}, std::move(done));
    }
}

} // namespace kv
