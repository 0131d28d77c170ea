/*
 * Decides where an assistant chat request goes and when one may be sent. plan resolves the model,
 * its provider, the matching key and the token limit into an AssistantRequest, and start hands
 * that request to the provider's streaming call. sendableText and sendEnabled judge the input box,
 * each with its own idea of blank.
 */
#include "core/ai/AssistantRequest.h"

#include "core/ai/AssistantPrompt.h"

namespace kv {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isBlankOrBreak(QChar c)
{
    // Besides space and tab, this counts line feed, carriage return, the line and paragraph
    // separators, next line, vertical tab and form feed.
    return isSpaceOrTab(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
           c == QChar(0x2029) || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
}

} // namespace

AssistantRequest AssistantRequest::plan(const QList<ChatMessage>& history, const QString& system,
                                        const QString& modelId, const AIService::Keys& keys)
{
    AssistantRequest request;
    // An empty id means no model was chosen, and the fallback's provider then decides which key is
    // used.
    request.model = modelId.isEmpty() ? fallbackModel() : modelId;
    request.provider = AIModel::providerFor(request.model);
    request.system = system;
    request.history = history;
    switch (request.provider) {
    case AIProvider::Anthropic:
        request.apiKey = keys.anthropic;
        request.maxTokens = kMaxTokens;
        break;
    case AIProvider::OpenAI:
        request.apiKey = keys.openai;
        request.maxTokens = kMaxTokens;
        break;
    // No token limit is set here, which matches the Gemini call in start, since that call takes
    // none.
    case AIProvider::Google:
        request.apiKey = keys.google;
        break;
    }
    return request;
}

void AssistantRequest::start(const AssistantRequest& request, QObject* context, AIService::DeltaHandler onDelta,
                             AIService::Completion<QString> done)
{
    switch (request.provider) {
    case AIProvider::Anthropic:
        // value_or only matters for a request built by hand without a limit.
        return AIService::stream(request.history, request.system, request.model, request.apiKey,
                                 request.maxTokens.value_or(kMaxTokens), context, std::move(onDelta), std::move(done));
    case AIProvider::OpenAI:
        return AIService::streamOpenAI(request.history, request.system, request.model, request.apiKey,
                                       request.maxTokens.value_or(kMaxTokens), context, std::move(onDelta),
                                       std::move(done));
    case AIProvider::Google:
        return AIService::streamGemini(request.history, request.system, request.model, request.apiKey, context,
                                       std::move(onDelta), std::move(done));
    }
}

std::optional<QString> AssistantRequest::kickOff(AIMode newMode, bool conversationEmpty, bool busy, bool anyKey)
{
    // All three conditions must hold, and even then the kick-off may be empty for a mode that has
    // none.
    if (!conversationEmpty || busy || !anyKey)
        return std::nullopt;
    return AssistantPrompt::texts(newMode).kickOff;
}

std::optional<QString> AssistantRequest::sendableText(const QString& input)
{
    qsizetype begin = 0;
    qsizetype end = input.size();
    // For example, '\n  hi\t\r\n' trims to 'hi'. An input of only breaks ends with begin == end
    // and sends nothing.
    while (begin < end && isBlankOrBreak(input.at(begin)))
        ++begin;
    while (end > begin && isBlankOrBreak(input.at(end - 1)))
        --end;
    if (begin == end)
        return std::nullopt;
    return input.mid(begin, end - begin);
}

bool AssistantRequest::sendEnabled(const QString& input, bool busy)
{
    if (busy)
        return false;
    for (QChar c : input) {
        if (!isSpaceOrTab(c))
            return true;
    }
    return false;
}

} // namespace kv
