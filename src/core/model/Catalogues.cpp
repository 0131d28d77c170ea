/*
 * Fixed catalogues looked up by the rest of the program: currencies with their symbols and names,
 * the default expense and income category names, an emoji for each category, and the AI models
 * with their providers. Each list is a function-local static built on the first call and returned
 * by reference. Each lookup scans its list in order, and the first exact, case-sensitive match
 * wins. A lookup that misses falls back instead of failing. The qHash overloads let these types
 * serve as keys in Qt's hashed containers.
 */
#include "core/model/Catalogues.h"

#include "core/model/EnumStrings.h"

#include <QHashFunctions>

namespace kv {
namespace {

// Plain literal pointers let the table be constexpr. They are turned into a QString only when
// emoji() finds a match.
struct EmojiEntry
{
    const char* name;
    const char* emoji;
};

// Names in lookup order; the first hit wins.
constexpr EmojiEntry kEmoji[] = {
    {"Groceries", "\U0001F6D2"},     {"Dining", "\U0001F37D\uFE0F"},
    {"Rent", "\U0001F3E0"},          {"Bills", "\U0001F9FE"},
    {"Transport", "\U0001F697"},     {"Shopping", "\U0001F6CD\uFE0F"},
    {"Entertainment", "\U0001F3AC"}, {"Health", "\U0001F48A"},
    {"Travel", "\u2708\uFE0F"},      {"Subscriptions", "\U0001F4FA"},
    {"Education", "\U0001F4DA"},     {"Personal", "\U0001F487"},
    {"Gifts", "\U0001F381"},         {"Pets", "\U0001F43E"},
    {"Salary", "\U0001F4BC"},        {"Freelance", "\U0001F9D1\u200D\U0001F4BB"},
    {"Investments", "\U0001F4C8"},   {"Refunds", "\u21A9\uFE0F"},
};

// Returned for any name missing from kEmoji. That includes "Other", which is in both default
// lists, and every custom category.
constexpr const char* kFallbackEmoji = "\U0001F4B0";

} // namespace

const QList<CurrencyInfo>& Currencies::all()
{
    // Built once, on the first call. C++ initialises a function-local static only once, even when
    // several threads reach it first.
    static const QList<CurrencyInfo> all{
        {"USD", "$", "US Dollar"},
        {"EUR", QStringLiteral("\u20AC"), "Euro"},
        {"GBP", QStringLiteral("\u00A3"), "British Pound"},
        {"GHS", QStringLiteral("\u20B5"), "Ghanaian Cedi"},
        {"NGN", QStringLiteral("\u20A6"), "Nigerian Naira"},
        {"KES", "KSh", "Kenyan Shilling"},
        {"ZAR", "R", "South African Rand"},
        {"CAD", "C$", "Canadian Dollar"},
        {"AUD", "A$", "Australian Dollar"},
        {"JPY", QStringLiteral("\u00A5"), "Japanese Yen"},
        {"CNY", QStringLiteral("\u00A5"), "Chinese Yuan"},
        {"INR", QStringLiteral("\u20B9"), "Indian Rupee"},
        {"CHF", "Fr", "Swiss Franc"},
        {"AED", QStringLiteral("\u062F.\u0625"), "UAE Dirham"},
        {"SGD", "S$", "Singapore Dollar"},
        {"BRL", "R$", "Brazilian Real"},
        {"MXN", "Mex$", "Mexican Peso"},
        {"SEK", "kr", "Swedish Krona"},
        {"NOK", "kr", "Norwegian Krone"},
        {"NZD", "NZ$", "New Zealand Dollar"},
    };
    return all;
}

std::optional<CurrencyInfo> Currencies::find(const QString& code)
{
    // Returns a copy. Lowercase or unknown codes give none.
    for (const auto& info : all()) {
        if (info.code == code)
            return info;
    }
    return std::nullopt;
}

QString Currencies::symbol(const QString& code)
{
    for (const auto& info : all()) {
        if (info.code == code)
            return info.symbol;
    }
    // An unlisted code gives itself plus a space, so "XYZ" becomes "XYZ ". Symbols are not unique,
    // because "kr" serves two codes, so a symbol cannot be mapped back to one code.
    return code + QLatin1Char(' ');
}

const QList<QString>& Categories::defaultExpense()
{
    static const QList<QString> names{"Groceries", "Dining",        "Rent",   "Bills",  "Transport",
                                      "Shopping",  "Entertainment", "Health", "Travel", "Subscriptions",
                                      "Education", "Personal",      "Gifts",  "Pets",   "Other"};
    return names;
}

const QList<QString>& Categories::defaultIncome()
{
    // "Gifts" and "Other" are in both lists, so a name alone does not tell income from expense.
    static const QList<QString> names{"Salary", "Freelance", "Investments", "Gifts", "Refunds", "Other"};
    return names;
}

QString Categories::emoji(const QString& category)
{
    for (const auto& entry : kEmoji) {
        // Compared as Latin-1 because every name in the table is plain ASCII.
        if (category == QLatin1StringView(entry.name))
            return QString::fromUtf8(entry.emoji);
    }
    return QString::fromUtf8(kFallbackEmoji);
}

QString Categories::labelled(const QString& category)
{
    // Gives the emoji, one space, then the name.
    return emoji(category) + QLatin1Char(' ') + category;
}

QString toString(AIProvider provider)
{
    return detail::kProviders.toString(provider);
}

std::optional<AIProvider> aiProviderFromString(const QString& text)
{
    return detail::kProviders.fromString(text);
}

const QList<AIProvider>& allAIProviders()
{
    // Copied once from the provider table and kept for later calls.
    static const QList<AIProvider> all = detail::kProviders.all();
    return all;
}

const QList<AIModel>& AIModel::all()
{
    // The first entry's id is the same text as AppSettings::defaultModel's initial value.
    static const QList<AIModel> all{
        {"claude-opus-4-8", "Claude Opus 4.8", QStringLiteral("Most capable Opus \u2014 best default"),
         AIProvider::Anthropic},
        {"claude-fable-5", "Claude Fable 5", "Most powerful model", AIProvider::Anthropic},
        {"claude-sonnet-4-6", "Claude Sonnet 4.6", "Fast + smart balance", AIProvider::Anthropic},
        {"claude-haiku-4-5", "Claude Haiku 4.5", "Fastest, cheapest", AIProvider::Anthropic},
        {"gpt-4o", "ChatGPT (GPT-4o)", "OpenAI flagship", AIProvider::OpenAI},
        {"gpt-4o-mini", "ChatGPT (GPT-4o mini)", "OpenAI fast/cheap", AIProvider::OpenAI},
        {"gemini-2.0-flash", "Gemini 2.0 Flash", "Google fast", AIProvider::Google},
        {"gemini-1.5-pro", "Gemini 1.5 Pro", "Google capable", AIProvider::Google},
    };
    return all;
}

std::optional<AIModel> AIModel::find(const QString& modelId)
{
    for (const auto& model : all()) {
        if (model.id == modelId)
            return model;
    }
    return std::nullopt;
}

AIProvider AIModel::providerFor(const QString& modelId)
{
    const auto model = find(modelId);
    // A model id that is no longer listed still gets a provider, the fixed one on the right.
    return model ? model->provider : AIProvider::Anthropic;
}

size_t qHash(const CurrencyInfo& info, size_t seed)
{
    // Every field goes into the hash, to match a comparison over all fields.
    return qHashMulti(seed, info.code, info.symbol, info.name);
}

size_t qHash(const AIModel& model, size_t seed)
{
    return qHashMulti(seed, model.id, model.name, model.blurb, model.provider);
}

size_t qHash(const LogoTarget& target, size_t seed)
{
    // The leading 0 or 1 keeps a merchant target and an account target from hashing the same
    // input.
    if (target.isMerchant())
        return qHashMulti(seed, 0, target.merchantName());
    return qHashMulti(seed, 1, target.accountId());
}

} // namespace kv
