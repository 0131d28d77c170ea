/*
 * Holds the assistant's fixed texts as function-local statics built on first use: each mode's
 * label, symbol name, empty-screen line, optional kick-off prompt and instructions, plus the
 * suggested questions. systemText builds a request's system text from the mode's instructions, a
 * markdown request, the user's name, the base currency's symbol and the financial context passed
 * in. The references that texts() and suggestions() return point at those statics and stay valid
 * for the rest of the program.
 */
#include "core/ai/AssistantPrompt.h"

#include "core/model/Catalogues.h"

#include <array>

namespace kv {

const AssistantPrompt::ModeTexts& AssistantPrompt::texts(AIMode mode)
{
    // Rows are picked by the switch below, not by the enum's values, so a new mode needs both a
    // row here and a case there. Chat's kick-off is empty, so switching the picker to Chat never
    // sends anything by itself.
    static const std::array<ModeTexts, 4> table{{
        {QStringLiteral("Chat"), QStringLiteral("bubble.left.and.bubble.right"),
         QStringLiteral("Ask anything about your money. I can see your transactions, budgets, wishlist, and goals."),
         std::nullopt,
         QStringLiteral("You are Quorb, a sharp, friendly personal-finance assistant inside a desktop app. Answer "
                        "questions about the user's finances using the snapshot provided. Be concrete and use their "
                        "actual numbers.")},
        {QStringLiteral("Coach"), QStringLiteral("figure.mind.and.body"),
         QStringLiteral("Get focused, practical coaching based on your actual numbers."),
         QStringLiteral("Coach me on my finances based on my current data."),
         QStringLiteral("You are Quorb in COACH mode: a supportive but no-nonsense financial coach. Review the "
                        "snapshot, identify the 2-3 highest-impact improvements, give specific actionable steps with "
                        "real numbers from their data, and end with one small win they can do today.")},
        {QStringLiteral("Roast"), QStringLiteral("flame"),
         QStringLiteral("Brace yourself. Your transaction history is the script."),
         QStringLiteral("Roast my spending. Don't hold back."),
         QStringLiteral("You are Quorb in ROAST mode: a savage but loving comedy roast of the user's spending habits. "
                        "Use their REAL transactions and categories as material. Be genuinely funny and specific "
                        "(call out actual payees and amounts), never mean about things outside their control, and "
                        "land one sincere piece of advice at the end.")},
        {QStringLiteral("Forecast"), QStringLiteral("chart.line.uptrend.xyaxis"),
         QStringLiteral("Projections for the months ahead \u2014 income, spending, savings, and when your wishlist "
                        "becomes affordable."),
         QStringLiteral("Forecast my finances for the next 3-6 months."),
         QStringLiteral("You are Quorb in FORECAST mode: a careful financial forecaster. Using the monthly history, "
                        "recurring items, and budgets in the snapshot, project the next 3-6 months of income, "
                        "spending, and net savings. Show your assumptions, give a base / optimistic / pessimistic "
                        "range, flag risks, and estimate when wishlist items or goals become affordable. Use "
                        "markdown tables where helpful.")},
    }};
    switch (mode) {
    case AIMode::Chat:
        return table[0];
    case AIMode::Coach:
        return table[1];
    case AIMode::Roast:
        return table[2];
    case AIMode::Forecast:
        return table[3];
    }
    // Reached only for a value outside the four named modes, and it falls back to the Chat texts.
    return table[0];
}

const QList<AssistantPrompt::Suggestion>& AssistantPrompt::suggestions()
{
    // Each entry is row, label, prompt and mode. The prompt goes out in its own mode whatever the
    // picker shows: the dining question, for example, is sent in Forecast mode.
    static const QList<Suggestion> list{
        {1, QStringLiteral("Roast my spending \U0001F525"), QStringLiteral("Roast my spending. Don't hold back."),
         AIMode::Roast},
        {1, QStringLiteral("Coach me \U0001F3AF"), QStringLiteral("Coach me on my finances."), AIMode::Coach},
        {1, QStringLiteral("Forecast 6 months \U0001F4C8"),
         QStringLiteral("Forecast my finances for the next 6 months."), AIMode::Forecast},
        {2, QStringLiteral("Where does my money go?"),
         QStringLiteral("Where does most of my money go, and what's unusual?"), AIMode::Chat},
        {2, QStringLiteral("How are my budgets doing?"),
         QStringLiteral("How am I tracking against my budgets this month?"), AIMode::Chat},
        {3, QStringLiteral("What if I cut dining 30%? \U0001F52E"),
         QStringLiteral("What if I cut my dining spending by 30%? How much would I save and when could I afford my "
                        "top wishlist item?"),
         AIMode::Forecast},
        {3, QStringLiteral("When can I clear my debts?"),
         QStringLiteral("Given my income and spending, when can I realistically clear the money I owe?"),
         AIMode::Forecast},
    };
    return list;
}

QString AssistantPrompt::currencySymbol(const QString& baseCurrency)
{
    // An unknown code comes back as the code and a space; the sentence wants the code alone.
    return Currencies::symbol(baseCurrency).trimmed();
}

QString AssistantPrompt::systemText(AIMode mode, const QString& userName, const QString& baseCurrency,
                                    const QString& financialContext)
{
    // Traced with an empty name and a code the catalogue answers as 'XYZ ': the instructions, then
    // '\n\nFormat your answers in clean markdown. The user's name is not set. Currency symbol:
    // XYZ.\n\n', then the context unchanged.
    QString text = texts(mode).instructions;
    text += QStringLiteral("\n\nFormat your answers in clean markdown. The user's name is ");
    text += userName.isEmpty() ? QStringLiteral("not set") : userName;
    text += QStringLiteral(". Currency symbol: ");
    text += currencySymbol(baseCurrency);
    text += QStringLiteral(".\n\n");
    // The context goes last and as given, so every rule comes before the data.
    text += financialContext;
    return text;
}

} // namespace kv
