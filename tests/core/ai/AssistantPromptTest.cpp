#include "core/ai/AssistantPrompt.h"
#include "core/ai/AssistantRequest.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct ModeCase
{
    AIMode mode;
    const char* label;
    const char* symbol;
    const char* kickOff; // null: none
    const char* instructionsStart;
};

const ModeCase kModes[] = {
    {AIMode::Chat, "Chat", "bubble.left.and.bubble.right", nullptr,
     "You are Quorb, a sharp, friendly personal-finance assistant inside a desktop app. Answer"},
    {AIMode::Coach, "Coach", "figure.mind.and.body", "Coach me on my finances based on my current data.",
     "You are Quorb in COACH mode: a supportive but no-nonsense financial coach."},
    {AIMode::Roast, "Roast", "flame", "Roast my spending. Don't hold back.",
     "You are Quorb in ROAST mode: a savage but loving comedy roast"},
    {AIMode::Forecast, "Forecast", "chart.line.uptrend.xyaxis", "Forecast my finances for the next 3-6 months.",
     "You are Quorb in FORECAST mode: a careful financial forecaster."},
};

} // namespace

TEST(AssistantPromptTest, EachModeHasItsLabelSymbolKickOffAndInstructions)
{
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.label);
        const AssistantPrompt::ModeTexts& texts = AssistantPrompt::texts(c.mode);
        EXPECT_EQ(texts.label, QString::fromUtf8(c.label));
        EXPECT_EQ(texts.label, AIModes::toString(c.mode));
        EXPECT_EQ(texts.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(texts.kickOff, c.kickOff ? std::optional<QString>(QString::fromUtf8(c.kickOff)) : std::nullopt);
        EXPECT_TRUE(texts.instructions.startsWith(QString::fromUtf8(c.instructionsStart)))
            << texts.instructions.toStdString();
        EXPECT_FALSE(texts.instructions.contains(QStringLiteral("Mac")));
        EXPECT_FALSE(texts.emptyLine.isEmpty());
    }
    EXPECT_EQ(AssistantPrompt::texts(AIMode::Forecast).emptyLine,
              QStringLiteral("Projections for the months ahead \u2014 income, spending, savings, and when your "
                             "wishlist becomes affordable."));
}

TEST(AssistantPromptTest, SevenSuggestionsInThreeRowsWithTheirModes)
{
    struct Expected
    {
        int row;
        QString label;
        QString prompt;
        AIMode mode;
    };
    const QList<Expected> expected{
        {1, "Roast my spending \U0001F525", "Roast my spending. Don't hold back.", AIMode::Roast},
        {1, "Coach me \U0001F3AF", "Coach me on my finances.", AIMode::Coach},
        {1, "Forecast 6 months \U0001F4C8", "Forecast my finances for the next 6 months.", AIMode::Forecast},
        {2, "Where does my money go?", "Where does most of my money go, and what's unusual?", AIMode::Chat},
        {2, "How are my budgets doing?", "How am I tracking against my budgets this month?", AIMode::Chat},
        {3, "What if I cut dining 30%? \U0001F52E",
         "What if I cut my dining spending by 30%? How much would I save and when could I afford my top wishlist "
         "item?",
         AIMode::Forecast},
        {3, "When can I clear my debts?",
         "Given my income and spending, when can I realistically clear the money I owe?", AIMode::Forecast},
    };
    const QList<AssistantPrompt::Suggestion>& chips = AssistantPrompt::suggestions();
    ASSERT_EQ(chips.size(), expected.size());
    for (qsizetype i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chips[i].row, expected[i].row);
        EXPECT_EQ(chips[i].label, expected[i].label);
        EXPECT_EQ(chips[i].prompt, expected[i].prompt);
        EXPECT_EQ(chips[i].mode, expected[i].mode);
    }
}

TEST(AssistantPromptTest, SystemTextJoinsInstructionsNameSymbolAndSnapshot)
{
    struct Case
    {
        QString userName;
        QString baseCurrency;
        QString expectedName;
        QString expectedSymbol;
    };
    const QList<Case> cases{
        {"Ama", "USD", "Ama", "$"},        {"", "USD", "not set", "$"},
        {"   ", "USD", "   ", "$"},                                        // a name of spaces is sent as it is
        {"Kofi", "GHS", "Kofi", "\u20B5"},                                 // the base currency's own symbol
        {"Kofi", "EUR", "Kofi", "\u20AC"}, {"Kofi", "XYZ", "Kofi", "XYZ"}, // an unknown code stands for itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseCurrency.toStdString() + "/" + c.userName.toStdString());
        const QString text = AssistantPrompt::systemText(AIMode::Coach, c.userName, c.baseCurrency,
                                                         QStringLiteral("FINANCIAL SNAPSHOT\nline\n"));
        EXPECT_EQ(text, AssistantPrompt::texts(AIMode::Coach).instructions +
                            QStringLiteral("\n\nFormat your answers in clean markdown. The user's name is ") +
                            c.expectedName + QStringLiteral(". Currency symbol: ") + c.expectedSymbol +
                            QStringLiteral(".\n\nFINANCIAL SNAPSHOT\nline\n"));
    }
}

TEST(AssistantRequestTest, PlanPicksProviderKeyAndTokenLimitByModel)
{
    const AIService::Keys keys{"sk-ant", "sk-oai", "AIza"};
    struct Case
    {
        QString model;
        QString sentModel;
        AIProvider provider;
        QString key;
        std::optional<int> maxTokens;
    };
    const QList<Case> cases{
        {"claude-opus-4-8", "claude-opus-4-8", AIProvider::Anthropic, "sk-ant", 8000},
        {"", "claude-opus-4-8", AIProvider::Anthropic, "sk-ant", 8000},
        {"stale-model", "stale-model", AIProvider::Anthropic, "sk-ant", 8000},
    };
    QList<Case> all = cases;
    for (const AIModel& model : AIModel::all()) {
        const QString key = model.provider == AIProvider::Anthropic ? "sk-ant"
                            : model.provider == AIProvider::OpenAI  ? "sk-oai"
                                                                    : "AIza";
        all.append({model.id, model.id, model.provider, key,
                    model.provider == AIProvider::Google ? std::nullopt : std::optional<int>(8000)});
    }
    const QList<ChatMessage> history{ChatMessage("user", "hi")};
    for (const Case& c : all) {
        SCOPED_TRACE(c.model.toStdString());
        const AssistantRequest request = AssistantRequest::plan(history, "sys", c.model, keys);
        EXPECT_EQ(request.model, c.sentModel);
        EXPECT_EQ(request.provider, c.provider);
        EXPECT_EQ(request.apiKey, c.key);
        EXPECT_EQ(request.maxTokens, c.maxTokens);
        EXPECT_EQ(request.system, "sys");
        EXPECT_EQ(request.history, history);
    }
}

TEST(AssistantRequestTest, KickOffOnlyForNonChatModesOverAnEmptyIdleConversationWithAKey)
{
    for (AIMode mode : AIModes::all()) {
        for (bool empty : {true, false}) {
            for (bool busy : {false, true}) {
                for (bool anyKey : {true, false}) {
                    SCOPED_TRACE(AIModes::toString(mode).toStdString() + (empty ? " empty" : " non-empty") +
                                 (busy ? " busy" : " idle") + (anyKey ? " key" : " no key"));
                    const std::optional<QString> sent = AssistantRequest::kickOff(mode, empty, busy, anyKey);
                    const bool expected = mode != AIMode::Chat && empty && !busy && anyKey;
                    ASSERT_EQ(sent.has_value(), expected);
                    if (expected) {
                        EXPECT_EQ(*sent, *AssistantPrompt::texts(mode).kickOff);
                    }
                }
            }
        }
    }
}

TEST(AssistantRequestTest, SendTrimsBreaksButTheButtonOnlyIgnoresSpacesAndTabs)
{
    struct Case
    {
        QString input;
        bool enabled;
        std::optional<QString> sent;
    };
    const QList<Case> cases{
        {"", false, std::nullopt},
        {"   \t ", false, std::nullopt},
        {"\n\n", true, std::nullopt}, // enabled, yet nothing is sent
        {" \n\t\r\n ", true, std::nullopt},
        {"  hello \n", true, QStringLiteral("hello")},
        {"a\nb", true, QStringLiteral("a\nb")},
        {"\u00A0x", true, QStringLiteral("\u00A0x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(AssistantRequest::sendEnabled(c.input, false), c.enabled);
        EXPECT_FALSE(AssistantRequest::sendEnabled(c.input, true));
        EXPECT_EQ(AssistantRequest::sendableText(c.input), c.sent);
    }
}
