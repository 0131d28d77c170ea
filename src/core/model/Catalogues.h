#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

struct CurrencyInfo
{
    QString code;
    QString symbol;
    QString name;

    bool operator==(const CurrencyInfo&) const = default;
};

// The 20 built-in currencies.
class Currencies
{
public:
    Currencies() = delete;

    // In picker order.
    static const QList<CurrencyInfo>& all();
    // Exact, case-sensitive match on the code; an unknown code gives the code followed by one space.
    static QString symbol(const QString& code);
    static std::optional<CurrencyInfo> find(const QString& code);
};

// The built-in category names and the emoji that stand for them.
class Categories
{
public:
    Categories() = delete;

    static const QList<QString>& defaultExpense();
    static const QList<QString>& defaultIncome();
    // Exact, case-sensitive match; any other name gives 💰.
    static QString emoji(const QString& category);
    // The emoji, a space and the name: how pickers, rows and alerts name a category.
    static QString labelled(const QString& category);
};

enum class AIProvider
{
    Anthropic,
    OpenAI,
    Google,
};

QString toString(AIProvider provider);
std::optional<AIProvider> aiProviderFromString(const QString& text);
const QList<AIProvider>& allAIProviders();
inline size_t qHash(AIProvider value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

// One entry of the built-in model catalogue.
struct AIModel
{
    QString id;
    QString name;
    QString blurb;
    AIProvider provider = AIProvider::Anthropic;

    bool operator==(const AIModel&) const = default;

    // The eight models in picker order; the first is the default model of new settings.
    static const QList<AIModel>& all();
    // Exact match on the id; an id outside the catalogue counts as Anthropic.
    static AIProvider providerFor(const QString& modelId);
    static std::optional<AIModel> find(const QString& modelId);
};

// What a logo belongs to: a merchant by its payee text (not normalised) or a wallet by its id.
class LogoTarget
{
public:
    enum class Kind
    {
        Merchant,
        Account,
    };

    static LogoTarget merchant(const QString& name) { return LogoTarget(Kind::Merchant, name, {}); }
    static LogoTarget account(const QUuid& id) { return LogoTarget(Kind::Account, {}, id); }

    Kind kind() const { return m_kind; }
    bool isMerchant() const { return m_kind == Kind::Merchant; }
    bool isAccount() const { return m_kind == Kind::Account; }
    // Empty for an account target.
    const QString& merchantName() const { return m_merchant; }
    // Null for a merchant target.
    const QUuid& accountId() const { return m_account; }

    bool operator==(const LogoTarget&) const = default;

private:
    LogoTarget(Kind kind, QString merchant, QUuid account)
        : m_kind(kind)
        , m_merchant(std::move(merchant))
        , m_account(account)
    {
    }

    Kind m_kind;
    QString m_merchant;
    QUuid m_account;
};

size_t qHash(const CurrencyInfo& info, size_t seed = 0);
size_t qHash(const AIModel& model, size_t seed = 0);
size_t qHash(const LogoTarget& target, size_t seed = 0);

} // namespace kv
