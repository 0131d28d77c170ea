#pragma once

#include "core/ai/AIMode.h"
#include "core/ai/AIService.h"
#include "core/model/Catalogues.h"
#include "core/model/ChatMessage.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One chat request of the assistant: which provider gets it, with which key and token limit, and
// the rules that decide when the screen sends one.
struct AssistantRequest
{
    static constexpr int kMaxTokens = 8000;
    // The model asked when none is chosen.
    static QString fallbackModel() { return QStringLiteral("claude-opus-4-8"); }

    AIProvider provider = AIProvider::Anthropic;
    QString model;
    QString apiKey;
    // None: the provider's call takes no limit (Gemini).
    std::optional<int> maxTokens;
    QString system;
    QList<ChatMessage> history;

    // An id outside the catalogue is asked of Anthropic with the Anthropic key.
    static AssistantRequest plan(const QList<ChatMessage>& history, const QString& system, const QString& modelId,
                                 const AIService::Keys& keys);
    // Streams the reply through the provider's client; see AIService for delivery and aborting.
    static void start(const AssistantRequest& request, QObject* context, AIService::DeltaHandler onDelta,
                      AIService::Completion<QString> done);

    // What a change of the mode picker sends by itself: the new mode's kick-off prompt, only
    // over an empty conversation, while idle and with some provider key; never for Chat.
    static std::optional<QString> kickOff(AIMode newMode, bool conversationEmpty, bool busy, bool anyKey);

    // The text Send would send: the input without surrounding spaces, tabs and line breaks; none
    // when nothing is left.
    static std::optional<QString> sendableText(const QString& input);
    // Whether Send is enabled. Only spaces and tabs count as empty here, so an input of line
    // breaks enables the button, which then sends nothing.
    static bool sendEnabled(const QString& input, bool busy);
};

} // namespace kv
