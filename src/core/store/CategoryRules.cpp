/*
 * Forwards category queries and rule matching to CategoryLogic over the host's current data, and
 * runs each mutation inside the host's editTracked. A lambda that returns std::nullopt announces
 * nothing; a lambda that returns a DocumentChange announces the parts it names. Reads use
 * m_document.data() directly and announce nothing.
 */
#include "core/store/CategoryRules.h"

#include "core/finance/RecurringPosting.h"
#include "core/store/DocumentHost.h"
#include "core/store/RulesApply.h"

namespace kv {

CategoryRules::CategoryRules(DocumentHost& document)
    : m_document(document)
{
}

QStringList CategoryRules::expenseCategories() const
{
    return CategoryLogic::expenseCategories(m_document.data());
}

QStringList CategoryRules::incomeCategories() const
{
    return CategoryLogic::incomeCategories(m_document.data());
}

void CategoryRules::addSubcategory(const QString& name, const QString& category)
{
    // An addSubcategory that CategoryLogic refuses leaves no announced change. A successful one is
    // announced as a Settings change.
    m_document.editTracked([&](AppData& d) -> std::optional<DocumentChange> {
        if (!CategoryLogic::addSubcategory(d, name, category))
            return std::nullopt;
        return DocumentChange::of(DocumentChange::Settings);
    });
}

std::optional<RuleMatch> CategoryRules::applyRules(const QString& payee, const QString& note) const
{
    return CategoryLogic::applyRules(m_document.data(), payee, note);
}

bool CategoryRules::applyRulesToTransaction(Transaction& tx) const
{
    return CategoryLogic::applyRulesToTransaction(m_document.data(), tx);
}

// compute works out the new categories from the document at its current revision. write then
// applies them through the host and returns how many transactions changed.
int CategoryRules::applyRulesToAll()
{
    // The worker's two halves run here one after the other, so this road names the transactions it
    // changed as a change derived in bulk, as the Rules sheet's does.
    return rulesapply::write(m_document, rulesapply::compute(m_document.data(), m_document.revision()));
}

void CategoryRules::applyRoundUp(const Transaction& tx)
{
    // A round-up that RecurringPosting declines announces nothing. An applied one is announced as
    // touching Goals only.
    m_document.editTracked([&](AppData& d) -> std::optional<DocumentChange> {
        if (!RecurringPosting::applyRoundUp(d, tx))
            return std::nullopt;
        return DocumentChange::of(DocumentChange::Goals);
    });
}

} // namespace kv
