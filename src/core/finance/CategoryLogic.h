#pragma once

#include "core/model/AppData.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

struct RuleMatch
{
    QString category;
    QString subcategory; // may be empty

    bool operator==(const RuleMatch&) const = default;
};

// Category lists for the pickers, subcategories and the automatic categorisation rules.
class CategoryLogic
{
public:
    CategoryLogic() = delete;

    // Built-in names without the hidden ones, then the custom names as stored.
    static QStringList expenseCategories(const AppData& data);
    static QStringList incomeCategories(const AppData& data);

    // Appends the trimmed name under `category` unless it is empty or already there ignoring case.
    // True when the document changed.
    static bool addSubcategory(AppData& data, const QString& name, const QString& category);

    // The first enabled rule with a non-empty text that occurs (both sides lower-cased) in the payee,
    // the note, or, for any other field, the payee and note joined by one space.
    static std::optional<RuleMatch> applyRules(const AppData& data, const QString& payee, const QString& note);

    // The subcategory the transaction editor shows after `match` set its category while the payee
    // was typed, where it held `current`: the rule's own only when the rule's category lists it
    // among its subcategories (else none), and `current` when the rule sets none. The editor's
    // chain alone: every other road keeps the rule's subcategory as applyRulesToTransaction does.
    static QString subcategoryAfter(const AppData& data, const RuleMatch& match, const QString& current);

    // Applies the first matching rule to an expense the caller owns: its category, and its
    // subcategory whenever the rule has one (listed under the category or not); a rule without one
    // keeps the transaction's. True on a match, also when nothing actually changed.
    static bool applyRulesToTransaction(const AppData& data, Transaction& tx);

    // Applies the rules to every stored expense as applyRulesToTransaction does; returns how many
    // transactions changed. The document is written only where a transaction changed.
    static int applyRulesToAll(AppData& data);
};

} // namespace kv
