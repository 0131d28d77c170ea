/*
 * Small edits and texts for the settings screen: category lists, category rules, merchant logos,
 * exchange rate rows and export names. Each function reads or changes only what is passed in;
 * addCustomCategory and logoMerchants build on CategoryLogic and Search::knownMerchants to see
 * what is already shown.
 */
#include "core/finance/SettingsEdits.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/Search.h"
#include "core/model/TextTrim.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace kv {

void SettingsEdits::toggleHidden(AppSettings& settings, const QString& name)
{
    // Only the first occurrence is removed, so a name listed twice stays hidden after one toggle.
    const qsizetype at = settings.hiddenDefaultCategories.indexOf(name);
    if (at >= 0)
        settings.hiddenDefaultCategories.removeAt(at);
    else
        settings.hiddenDefaultCategories.append(name);
}

bool SettingsEdits::addCustomCategory(AppData& data, const QString& text, TxType type)
{
    const QString trimmed = trimSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return false;
    const bool income = type == TxType::Income;
    const QStringList shown = income ? CategoryLogic::incomeCategories(data) : CategoryLogic::expenseCategories(data);
    // Duplicates are judged against the names already listed for that type, lower-cased:
    // "groceries" is refused when "Groceries" is shown. The trimmed text is stored with its own
    // case.
    const QString wanted = trimmed.toLower();
    for (const QString& name : shown) {
        if (name.toLower() == wanted)
            return false;
    }
    (income ? data.settings.customIncomeCategories : data.settings.customExpenseCategories).append(trimmed);
    return true;
}

// Removes every exact, case-sensitive match from the list for that type; a missing name changes
// nothing.
void SettingsEdits::removeCustomCategory(AppSettings& settings, const QString& name, TxType type)
{
    (type == TxType::Income ? settings.customIncomeCategories : settings.customExpenseCategories).removeAll(name);
}

void SettingsEdits::removeSubcategory(AppSettings& settings, const QString& category, const QString& name)
{
    // An unknown category is left alone rather than created empty.
    const auto it = settings.subcategories.find(category);
    if (it != settings.subcategories.end())
        it->removeAll(name);
}

QStringList SettingsEdits::subcategoryCategories(const AppData& data)
{
    // Expense categories come first; a name in both lists appears twice.
    return CategoryLogic::expenseCategories(data) + CategoryLogic::incomeCategories(data);
}

QString SettingsEdits::capitalizedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    // Each whitespace character starts a new word, other characters do not: "cOFFEE  shop" becomes
    // "Coffee  Shop", "coca-cola" becomes "Coca-cola".
    for (const QChar c : text) {
        if (c.isSpace()) {
            out += c;
            wordStart = true;
            continue;
        }
        out += wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

QStringList SettingsEdits::logoMerchants(const AppData& data)
{
    QStringList names = Search::knownMerchants(data);
    QSet<QString> seen;
    seen.reserve(names.size());
    for (const QString& name : names)
        seen.insert(name.toLower()); // not trimmed: a payee with blanks keeps its own row
    for (auto it = data.settings.merchantLogos.cbegin(); it != data.settings.merchantLogos.cend(); ++it) {
        // Logo keys are compared as stored against lower-cased payees, so a key matching a payee
        // adds no row; the others are added capitalized.
        if (seen.contains(it.key()))
            continue;
        seen.insert(it.key());
        names.append(capitalizedWords(it.key()));
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QString SettingsEdits::rulesBannerText(int count)
{
    // 1 gives "Recategorized 1 transaction by rules"; 0 and 3 take the plural.
    return QStringLiteral("Recategorized %1 transaction%2 by rules")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString SettingsEdits::ruleFieldLabel(const QString& field)
{
    if (field == QLatin1String("payee"))
        return QStringLiteral("Merchant");
    if (field == QLatin1String("note"))
        return QStringLiteral("Note");
    // Any other field, "any" included, reads as Anything.
    return QStringLiteral("Anything");
}

CategoryRule SettingsEdits::newRuleDraft()
{
    CategoryRule rule;
    // A fresh id each call, so each draft is a distinct rule.
    rule.id = QUuid::createUuid();
    rule.contains.clear();
    rule.field = QStringLiteral("any");
    rule.category = QStringLiteral("Other");
    rule.subcategory.clear();
    rule.enabled = true;
    return rule;
}

bool SettingsEdits::isAddableRule(const CategoryRule& draft)
{
    // A pattern of only spaces and tabs is not addable.
    return !trimSpacesAndTabs(draft.contains).isEmpty();
}

QList<CurrencyInfo> SettingsEdits::rateRows(const QString& baseCurrency)
{
    QList<CurrencyInfo> rows;
    for (const CurrencyInfo& info : Currencies::all()) {
        // Exact, case-sensitive code comparison; the base currency gets no rate row.
        if (info.code != baseCurrency)
            rows.append(info);
    }
    return rows;
}

QString SettingsEdits::rateExplanation(const QString& baseCurrency)
{
    return QStringLiteral("1 unit of each currency, expressed in your base currency (") + baseCurrency +
           QStringLiteral("). Used to convert transactions for totals and budgets.");
}

QString SettingsEdits::backupExportName(const QDate& day)
{
    return QStringLiteral("Quorb-backup-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

QString SettingsEdits::csvExportName(const QDate& day)
{
    return QStringLiteral("transactions-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

AppData SettingsEdits::emptiedKeeping(const AppSettings& settings)
{
    // Everything else is the default-constructed document.
    AppData data;
    data.settings = settings;
    return data;
}

QString SettingsEdits::modelOptionText(const AIModel& model, bool hasKey)
{
    return hasKey ? model.name : model.name + QStringLiteral(" (needs key)");
}

} // namespace kv
