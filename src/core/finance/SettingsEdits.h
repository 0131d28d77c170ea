#pragma once

#include "core/model/AppData.h"
#include "core/model/Catalogues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The edits and texts of the settings page and its sheets, apart from the widgets that show them.
class SettingsEdits
{
public:
    SettingsEdits() = delete;

    // ---- categories (the category manager)
    // Hides a shown default name, or shows it again by removing its first entry (exact match).
    static void toggleHidden(AppSettings& settings, const QString& name);
    // Appends the trimmed text to the custom list of `type` unless it is blank or already among the
    // names that kind shows now (ignoring case). True when it was added.
    static bool addCustomCategory(AppData& data, const QString& text, TxType type);
    // Removes every custom entry of `type` exactly equal to `name`; its subcategories stay.
    static void removeCustomCategory(AppSettings& settings, const QString& name, TxType type);
    // Removes every entry exactly equal to `name` from the category's list; the key stays.
    static void removeSubcategory(AppSettings& settings, const QString& category, const QString& name);
    // What the category picker of the subcategory bar offers: expense then income, repeats kept.
    static QStringList subcategoryCategories(const AppData& data);

    // ---- merchant logos
    // Each word's first letter upper case and the rest lower case ("blue bottle" -> "Blue Bottle").
    static QString capitalizedWords(const QString& text);
    // The known merchants, then every logo key no known merchant spells (capitalised), sorted
    // ignoring case with equal names in that order.
    static QStringList logoMerchants(const AppData& data);

    // ---- rules
    // "Recategorized <n> transaction(s) by rules"
    static QString rulesBannerText(int count);
    // "Merchant" for "payee", "Note" for "note", "Anything" for any other field.
    static QString ruleFieldLabel(const QString& field);
    // The rule the rules sheet starts from: a new id, matching anything, into "Other".
    static CategoryRule newRuleDraft();
    static bool isAddableRule(const CategoryRule& draft);

    // ---- exchange rates
    // The currencies that get a rate row: the catalogue without the base currency.
    static QList<CurrencyInfo> rateRows(const QString& baseCurrency);
    static QString rateExplanation(const QString& baseCurrency);

    // ---- data
    static QString backupExportName(const QDate& day); // Quorb-backup-yyyy-MM-dd.xlsx
    static QString csvExportName(const QDate& day);    // transactions-yyyy-MM-dd.csv
    // Every list and the rate table empty; the settings kept.
    static AppData emptiedKeeping(const AppSettings& settings);

    // ---- AI
    // The model's name, with " (needs key)" while its provider has no key.
    static QString modelOptionText(const AIModel& model, bool hasKey);
};

} // namespace kv
