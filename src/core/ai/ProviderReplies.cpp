/*
 * Turns what the providers send back into text. streamEvent parses one server-sent line into a
 * JSON object, and the per-provider delta and end functions read that object. StreamReader picks
 * the pair of functions for its provider and remembers whether the end has arrived. The one-shot
 * readers parse a whole body and walk down to the same kind of text fields. Shape checks fail
 * softly: the stream readers give an empty list or false, and the one-shot readers give the
 * malformed error.
 */
#include "core/ai/ProviderReplies.h"

#include "core/ai/AIError.h"
#include "core/ai/AIService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace kv::aireply {

namespace {

// None when the bytes are not valid JSON or when their top level is an array or a scalar.
std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// True for an empty array too, so callers that need an element check the size themselves.
bool isListOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const auto& item : array) {
        if (!item.isObject())
            return false;
    }
    return true;
}

// The first element of `key` when it is a non-empty list of objects.
std::optional<QJsonObject> firstOf(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue list = object.value(key);
    // isListOfObjects accepts an empty array, so emptiness is checked here. A list with any
    // element that is not an object is refused whole rather than skipped past.
    if (!isListOfObjects(list) || list.toArray().isEmpty())
        return std::nullopt;
    return list.toArray().first().toObject();
}

// The text parts of a Gemini candidate; none when its content is not an object with a list of
// objects as parts.
std::optional<QStringList> geminiParts(const QJsonObject& candidate)
{
    const QJsonValue content = candidate.value(QLatin1String("content"));
    if (!content.isObject())
        return std::nullopt;
    const QJsonValue parts = content.toObject().value(QLatin1String("parts"));
    if (!isListOfObjects(parts))
        return std::nullopt;
    QStringList texts;
    // Parts without a string "text" are skipped, so a candidate whose parts hold no text yields an
    // empty list, not none.
    for (const auto& part : parts.toArray()) {
        const QJsonValue text = part.toObject().value(QLatin1String("text"));
        if (text.isString())
            texts.append(text.toString());
    }
    return texts;
}

} // namespace

std::optional<QJsonObject> streamEvent(const QByteArray& line)
{
    static const QByteArray prefix("data: ");
    // The prefix must match exactly, space included, so lines such as "data:{...}" or "event: ..."
    // give none.
    if (!line.startsWith(prefix))
        return std::nullopt;
    const QByteArray rest = line.mid(prefix.size());
    if (rest == "[DONE]")
        return std::nullopt;
    return parseObject(rest);
}

QStringList anthropicDeltas(const QJsonObject& event)
{
    const QJsonValue eventType = event.value(QLatin1String("type"));
    if (!eventType.isString() || eventType.toString() != QLatin1String("content_block_delta"))
        return {};
    const QJsonValue delta = event.value(QLatin1String("delta"));
    if (!delta.isObject())
        return {};
    const QJsonObject d = delta.toObject();
    const QJsonValue type = d.value(QLatin1String("type"));
    const QJsonValue text = d.value(QLatin1String("text"));
    // Only a "text_delta" inside a "content_block_delta" event carries text; any other delta type
    // in such an event also gives nothing.
    if (!type.isString() || type.toString() != QLatin1String("text_delta") || !text.isString())
        return {};
    return {text.toString()};
}

QStringList openAIDeltas(const QJsonObject& event)
{
    const std::optional<QJsonObject> choice = firstOf(event, QLatin1String("choices"));
    if (!choice)
        return {};
    const QJsonValue delta = choice->value(QLatin1String("delta"));
    if (!delta.isObject())
        return {};
    const QJsonValue content = delta.toObject().value(QLatin1String("content"));
    if (!content.isString())
        return {};
    return {content.toString()};
}

QStringList geminiDeltas(const QJsonObject& event)
{
    const std::optional<QJsonObject> candidate = firstOf(event, QLatin1String("candidates"));
    if (!candidate)
        return {};
    // A candidate of the wrong shape yields no deltas, the same as a candidate that carries no
    // text.
    return geminiParts(*candidate).value_or(QStringList());
}

namespace {

bool hasFinishReason(const std::optional<QJsonObject>& item, QLatin1String key)
{
    if (!item)
        return false;
    const QJsonValue reason = item->value(key);
    // A reason that is absent, null or an empty string does not count as an end.
    return reason.isString() && !reason.toString().isEmpty();
}

} // namespace

bool anthropicEnds(const QJsonObject& event)
{
    const QJsonValue type = event.value(QLatin1String("type"));
    return type.isString() && type.toString() == QLatin1String("message_stop");
}

bool openAIEnds(const QJsonObject& event)
{
    return hasFinishReason(firstOf(event, QLatin1String("choices")), QLatin1String("finish_reason"));
}

bool geminiEnds(const QJsonObject& event)
{
    return hasFinishReason(firstOf(event, QLatin1String("candidates")), QLatin1String("finishReason"));
}

QStringList StreamReader::read(const QByteArray& line)
{
    const std::optional<QJsonObject> event = streamEvent(line);
    if (!event) {
        // streamEvent gives none both for "[DONE]" and for lines it cannot parse, so the sentinel
        // is picked out here by the exact line. Only OpenAI treats it as the end.
        if (m_provider == AIProvider::OpenAI && line == "data: [DONE]")
            m_complete = true;
        return {};
    }
    switch (m_provider) {
    case AIProvider::Anthropic:
        // OR-ed in so that completion sticks: a later event without the end marker does not undo
        // it.
        m_complete = m_complete || anthropicEnds(*event);
        return anthropicDeltas(*event);
    case AIProvider::OpenAI:
        m_complete = m_complete || openAIEnds(*event);
        return openAIDeltas(*event);
    case AIProvider::Google:
        m_complete = m_complete || geminiEnds(*event);
        return geminiDeltas(*event);
    }
    // Reached only for an AIProvider value outside the three cases above.
    return {};
}

Result<QString> anthropicText(const QByteArray& body)
{
    const std::optional<QJsonObject> top = parseObject(body);
    // The content list is checked once up front, so the loop below can turn each block into an
    // object without further checks.
    if (!top || !isListOfObjects(top->value(QLatin1String("content"))))
        return AIError::malformed();
    // The first block of type "text" with string text wins. Blocks of other types before it are
    // skipped, and a body with no such block gives the malformed error.
    for (const auto& block : top->value(QLatin1String("content")).toArray()) {
        const QJsonObject b = block.toObject();
        const QJsonValue type = b.value(QLatin1String("type"));
        const QJsonValue text = b.value(QLatin1String("text"));
        if (type.isString() && type.toString() == QLatin1String("text") && text.isString())
            return text.toString();
    }
    return AIError::malformed();
}

Result<QString> openAIJSON(const QByteArray& body)
{
    const std::optional<QJsonObject> top = parseObject(body);
    if (!top)
        return AIError::malformed();
    const std::optional<QJsonObject> choice = firstOf(*top, QLatin1String("choices"));
    if (!choice)
        return AIError::malformed();
    const QJsonValue message = choice->value(QLatin1String("message"));
    if (!message.isObject())
        return AIError::malformed();
    const QJsonValue content = message.toObject().value(QLatin1String("content"));
    if (!content.isString())
        return AIError::malformed();
    // Only the first choice's message content is read; any other choices are ignored.
    return AIService::extractJSON(content.toString());
}

Result<QString> geminiJSON(const QByteArray& body)
{
    const std::optional<QJsonObject> top = parseObject(body);
    if (!top)
        return AIError::malformed();
    const std::optional<QJsonObject> candidate = firstOf(*top, QLatin1String("candidates"));
    if (!candidate)
        return AIError::malformed();
    const std::optional<QStringList> parts = geminiParts(*candidate);
    if (!parts)
        return AIError::malformed();
    // The parts are joined with no separator, so ["{\"a\":", "1}"] becomes "{\"a\":1}" before its
    // JSON object is cut out. An empty parts list joins to an empty string.
    return AIService::extractJSON(parts->join(QString()));
}

} // namespace kv::aireply
