#pragma once

#include "core/model/Catalogues.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Readers of what the three providers send back, apart from the network so they can be checked
// (and fuzzed) on bytes alone. Internal to kvcore_ai.
namespace kv::aireply {

// The payload of a server-sent "data: " line when it is a JSON object; none for "[DONE]", other
// fields and anything that is not an object.
std::optional<QJsonObject> streamEvent(const QByteArray& line);

// The text deltas one stream event carries, in order; none for events of other kinds.
QStringList anthropicDeltas(const QJsonObject& event);
QStringList openAIDeltas(const QJsonObject& event);
QStringList geminiDeltas(const QJsonObject& event);

// Whether a stream event is the provider's own end of the reply: Anthropic's "message_stop",
// an OpenAI first choice or a Gemini first candidate that names its finish reason. OpenAI's
// "data: [DONE]" line ends a stream too (see StreamReader).
bool anthropicEnds(const QJsonObject& event);
bool openAIEnds(const QJsonObject& event);
bool geminiEnds(const QJsonObject& event);

// One provider's reply stream read line by line: the text deltas each line adds, and whether the
// provider's end of the reply has arrived. A body that stops before that end was cut short, however
// cleanly the connection closed, and its text is not the whole reply. Lines after the end are
// still read.
class StreamReader
{
public:
    explicit StreamReader(AIProvider provider)
        : m_provider(provider)
    {
    }

    QStringList read(const QByteArray& line);
    bool complete() const { return m_complete; }

private:
    AIProvider m_provider;
    bool m_complete = false;
};

// The body of a 200 one-shot answer: Anthropic's first text block unchanged; OpenAI's first
// choice and Gemini's first candidate (its text parts joined) cut down to their JSON object.
// A body of another shape gives the malformed error.
Result<QString> anthropicText(const QByteArray& body);
Result<QString> openAIJSON(const QByteArray& body);
Result<QString> geminiJSON(const QByteArray& body);

} // namespace kv::aireply
