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

    // Applies the first matching rule to an expense the caller owns; an empty rule subcategory keeps
    // the transaction's. True on a match, also when nothing actually changed.
    static bool applyRulesToTransaction(const AppData& data, Transaction& tx);

    // Applies the rules to every stored expense; returns how many transactions changed. The
    // document is written only where a transaction changed.
    static int applyRulesToAll(AppData& data);
};

} // namespace kv
