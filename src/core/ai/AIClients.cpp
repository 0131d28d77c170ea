// The three provider clients and the plain-text request by model.
#include "core/ai/AIService.h"

#include "core/ai/AIHttp.h"
#include "core/ai/AIText.h"
#include "core/ai/ProviderReplies.h"
#include "core/model/Catalogues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace kv {

namespace {

// Timeout in seconds for every streamed request; runStream also sets the longer deadline below on
// the same request.
constexpr int kStreamTimeout = 300;
// A streamed answer keeps sending while it is written; ten minutes is far past the longest.
constexpr int kStreamDeadline = 600;
// Timeout in seconds for the three one-shot calls: complete, completeOpenAIJSON and
// completeGeminiJSON.
constexpr int kOneShotTimeout = 180;

// All three request builders send their body through here, as single-line JSON with no
// indentation.
QByteArray compact(const QJsonObject& body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The error of a failed status: the service's own message when its body carries one, else the
// body text itself.
Error httpFailure(const aihttp::Response& response, const QString& apiKey)
{
    // The body is decoded as UTF-8 before the service's error message is looked for in it.
    const QString text = aihttp::decodeUtf8OrEmpty(response.body);
    // When extractErrorMessage finds no message, the whole body text stands in for it.
    const QString message = AIService::extractErrorMessage(text).value_or(text);
    // The key is passed to aitext::redact together with the message, so the key is checked against
    // whatever text goes into the error.
    return AIError::http(response.status, aitext::redact(message, apiKey));
}

// Builds one Gemini part, {"text": text}. It is used for the messages, the prompt and the system
// instruction.
QJsonObject textPart(const QString& text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

// Runs a streaming request whose 200 body is server-sent events in `provider`'s format: each
// line's text deltas go to onDelta in order, and the completion gets all of them joined, but only
// when the provider's own end of the reply arrived. A body that stops short of it (a server or
// proxy closing mid-way, even cleanly) fails as a lost connection: the pieces already delivered
// stay delivered and the partial reply is never handed over as the answer.
void runStream(aihttp::Request request, const QString& apiKey, QObject* context, AIProvider provider,
               AIService::DeltaHandler onDelta, AIService::Completion<QString> done)
{
    // The request was taken by value, so this deadline touches only this copy and never the
    // caller's request.
    request.deadlineSeconds = kStreamDeadline;
    // Both callbacks below hold these two shared pointers, so the joined text and the stream
    // parser outlive runStream and stay the same objects from the first line to the completion.
    auto reply = std::make_shared<QString>();
    auto reader = std::make_shared<aireply::StreamReader>(provider);
    // Follows whether context still exists. It is handed to deliver with each delta, not used by
    // this function.
    QPointer<QObject> guard(context);
    // A line can yield zero, one or several deltas. Each delta is appended to reply before onDelta
    // sees it, so the joined text always holds every delta in the order onDelta received them.
    auto onLine = [reply, reader, guard, onDelta](const QByteArray& line) {
        for (const QString& delta : reader->read(line)) {
            reply->append(delta);
            // completeAny passes an empty handler, so for its calls the deltas only build up the
            // joined reply.
            if (onDelta)
                aihttp::deliver(guard, [onDelta, delta] { onDelta(delta); });
        }
    };
    // The completion checks in a fixed order: transport failure first, then any status other than
    // 200, then a stream missing its end. Only then does it hand over the joined text.
    aihttp::sendStreaming(request, context, std::move(onLine),
                          [reply, reader, apiKey, done = std::move(done)](Result<aihttp::Response> result) {
                              if (!result.ok())
                                  return done(result.error());
                              if (result.value().status != 200)
                                  return done(httpFailure(result.value(), apiKey));
                              // Example: a 200 body that sends the deltas "Hel" and "lo" and then
                              // closes. onDelta has already seen both, yet done gets
                              // RemoteHostClosedError instead of "Hello".
                              if (!reader->complete())
                                  return done(NetworkError::fromReplyError(QNetworkReply::RemoteHostClosedError));
                              done(*reply);
                          });
}

// Runs a one-shot request and hands a 200 body to `read`.
void runOneShot(const aihttp::Request& request, const QString& apiKey, QObject* context,
                std::function<Result<QString>(const QByteArray& body)> read, AIService::Completion<QString> done)
{
    // Same status handling as runStream, but with no stream check. read turns the whole body into
    // the answer, and its success or error goes to done unchanged.
    aihttp::send(request, context,
                 [apiKey, read = std::move(read), done = std::move(done)](Result<aihttp::Response> result) {
                     if (!result.ok())
                         return done(result.error());
                     if (result.value().status != 200)
                         return done(httpFailure(result.value(), apiKey));
                     done(read(result.value().body));
                 });
}

// Returns true after arranging a noKey error for done through deliverLater, not by calling done
// directly. Every entry point returns at once when this is true. Any non-empty key passes; it is
// never checked further.
bool failWithoutKey(const QString& apiKey, QObject* context, const AIService::Completion<QString>& done)
{
    if (!apiKey.isEmpty())
        return false;
    aihttp::deliverLater(context, [done] { done(AIError::noKey()); });
    return true;
}

// The key goes in the x-api-key header, next to a fixed anthropic-version header. The address
// comes from endpoint().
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

// OpenAI takes the key as a Bearer token in the Authorization header.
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
    // The model name is percent-encoded, so a slash or colon in it cannot add path segments or a
    // method. Example: "a/b" becomes "a%2Fb" before ":generateContent" is appended.
    const QString path = QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) +
                         QLatin1Char(':') + method;
    request.url = aihttp::serviceUrl(aihttp::Service::Gemini, path, query);
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", apiKey.toUtf8()}};
    request.body = compact(body);
    request.timeoutSeconds = timeout;
    return request;
}

// Wraps the system text as {"parts": [{"text": system}]}, the shape Gemini's system_instruction
// takes.
QJsonObject geminiSystem(const QString& system)
{
    return QJsonObject{{QStringLiteral("parts"), QJsonArray{textPart(system)}}};
}

} // namespace

// The Anthropic messages address, which anthropicRequest uses for both streamed and one-shot
// calls.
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
    // Anthropic gets each message's role exactly as it is stored. The system text goes in its own
    // field, not in the list.
    QJsonArray wireMessages;
    for (const ChatMessage& message : messages)
        wireMessages.append(
            QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.text}});
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("max_tokens"), maxTokens},
                           {QStringLiteral("stream"), true},
                           {QStringLiteral("system"), system},
                           {QStringLiteral("messages"), wireMessages}};
    runStream(anthropicRequest(body, apiKey, kStreamTimeout), apiKey, context, AIProvider::Anthropic,
              std::move(onDelta), std::move(done));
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
    // A schema adds output_config.format with type json_schema. Without one, the body asks for
    // free text.
    if (jsonSchema) {
        const QJsonObject format{{QStringLiteral("type"), QStringLiteral("json_schema")},
                                 {QStringLiteral("schema"), *jsonSchema}};
        body.insert(QStringLiteral("output_config"), QJsonObject{{QStringLiteral("format"), format}});
    }
    // aireply::anthropicText turns the 200 body into the answer text.
    runOneShot(anthropicRequest(body, apiKey, kOneShotTimeout), apiKey, context, aireply::anthropicText,
               std::move(done));
}

// --- OpenAI -----------------------------------------------------------------------------------

void AIService::streamOpenAI(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, int maxTokens, QObject* context, DeltaHandler onDelta,
                             Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    // OpenAI takes the system text as the first message of the list.
    QJsonArray wireMessages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}}};
    for (const ChatMessage& message : messages) {
        // Any role other than "assistant" is sent as "user". For example, a stored "system"
        // message goes out as "user".
        const QString role =
            message.role == QLatin1String("assistant") ? QStringLiteral("assistant") : QStringLiteral("user");
        wireMessages.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), message.text}});
    }
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("stream"), true},
                           {QStringLiteral("max_tokens"), maxTokens},
                           {QStringLiteral("messages"), wireMessages}};
    runStream(openAIRequest(body, apiKey, kStreamTimeout), apiKey, context, AIProvider::OpenAI, std::move(onDelta),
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
    // The body asks for a json_object response format, and aireply::openAIJSON reads the reply.
    runOneShot(openAIRequest(body, apiKey, kOneShotTimeout), apiKey, context, aireply::openAIJSON, std::move(done));
}

// --- Gemini -----------------------------------------------------------------------------------

void AIService::streamGemini(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, QObject* context, DeltaHandler onDelta, Completion<QString> done)
{
    if (failWithoutKey(apiKey, context, done))
        return;
    QJsonArray contents;
    for (const ChatMessage& message : messages) {
        // Gemini calls the assistant's turns "model"; every other role becomes "user".
        const QString role =
            message.role == QLatin1String("assistant") ? QStringLiteral("model") : QStringLiteral("user");
        contents.append(
            QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("parts"), QJsonArray{textPart(message.text)}}});
    }
    const QJsonObject body{{QStringLiteral("system_instruction"), geminiSystem(system)},
                           {QStringLiteral("contents"), contents}};
    // The alt=sse query makes Gemini stream server-sent events, the format runStream's reader is
    // built for with AIProvider::Google.
    runStream(geminiRequest(model, QStringLiteral("streamGenerateContent"), QStringLiteral("alt=sse"), body, apiKey,
                            kStreamTimeout),
              apiKey, context, AIProvider::Google, std::move(onDelta), std::move(done));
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
    // No query here: this is a plain generateContent call, and aireply::geminiJSON reads its body.
    runOneShot(geminiRequest(model, QStringLiteral("generateContent"), QString(), body, apiKey, kOneShotTimeout),
               apiKey, context, aireply::geminiJSON, std::move(done));
}

// --- By model ---------------------------------------------------------------------------------

void AIService::completeAny(const QString& prompt, const QString& system, const QString& model, const Keys& keys,
                            int maxTokens, QObject* context, Completion<QString> done)
{
    // A one-message history built from the prompt, used only by the two streaming branches.
    const QList<ChatMessage> conversation{ChatMessage(QStringLiteral("user"), prompt)};
    // Anthropic models get the one-shot complete with no schema. OpenAI and Google models are
    // streamed with no delta handler, so done receives only the joined text, and only once the
    // stream ended properly.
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
