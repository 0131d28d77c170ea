#pragma once

#include "core/finance/CategoryLogic.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class DocumentHost;

// The category lists and the user's category rules, applied to the store's document (the logic is
// CategoryLogic's and RecurringPosting's; this announces the changes it makes).
class CategoryRules
{
public:
    explicit CategoryRules(DocumentHost& document);

    QStringList expenseCategories() const;
    QStringList incomeCategories() const;
    void addSubcategory(const QString& name, const QString& category);
    std::optional<RuleMatch> applyRules(const QString& payee, const QString& note) const;
    // Sets the category of `tx` (not yet stored) from the first matching rule; true when one matched.
    bool applyRulesToTransaction(Transaction& tx) const;
    // Re-categorises every stored transaction a rule matches, in one pass on the calling thread;
    // returns how many changed. Not the program's road: "Apply rules" runs through rulesapply
    // (RulesApply.h) on a worker. Kept as the oracle the tests hold that road against.
    int applyRulesToAll();
    // Puts the round-up of a new expense into the goal chosen for it.
    void applyRoundUp(const Transaction& tx);

private:
    DocumentHost& m_document;
};

} // namespace kv
