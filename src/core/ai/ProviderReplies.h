#pragma once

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

// The body of a 200 one-shot answer: Anthropic's first text block unchanged; OpenAI's first
// choice and Gemini's first candidate (its text parts joined) cut down to their JSON object.
// A body of another shape gives the malformed error.
Result<QString> anthropicText(const QByteArray& body);
Result<QString> openAIJSON(const QByteArray& body);
Result<QString> geminiJSON(const QByteArray& body);

} // namespace kv::aireply
