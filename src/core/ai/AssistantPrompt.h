#pragma once

#include "core/ai/AIMode.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The assistant's fixed texts: what each mode shows and asks, the suggested questions, and the
// system text every chat request carries.
class AssistantPrompt
{
public:
    AssistantPrompt() = delete;

    struct ModeTexts
    {
        QString label;
        QString symbol;
        QString emptyLine;
        // Sent by itself when the picker switches to the mode over an empty conversation.
        std::optional<QString> kickOff;
        // The first piece of the system text of a request sent in this mode.
        QString instructions;
    };
    static const ModeTexts& texts(AIMode mode);

    // A suggested question: its label, the prompt it sends and the mode it sends it in, whatever
    // mode is chosen. Rows are numbered from 1.
    struct Suggestion
    {
        int row = 1;
        QString label;
        QString prompt;
        AIMode mode = AIMode::Chat;
    };
    static const QList<Suggestion>& suggestions();

    // The system text of one request. The currency symbol is the base currency's own: the stored
    // symbol setting is not kept in step with the base currency, so the model would be told a
    // wrong symbol after a change of currency.
    static QString systemText(AIMode mode, const QString& userName, const QString& baseCurrency,
                              const QString& financialContext);
    static QString currencySymbol(const QString& baseCurrency);
};

} // namespace kv
