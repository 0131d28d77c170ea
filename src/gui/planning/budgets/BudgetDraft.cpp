#include "gui/planning/budgets/BudgetDraft.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/PlanningFigures.h"

namespace kv {

BudgetDraft::BudgetDraft(const AppData& data, Budget budget, bool isNew)
    : m_data(data)
    , m_budget(std::move(budget))
{
    // A caller that passes no category gets the first one offered.
    if (isNew && m_budget.category.isEmpty()) {
        const QStringList offered = categories();
        if (!offered.isEmpty())
            m_budget.category = offered.first();
    }
}

QStringList BudgetDraft::categories() const
{
    return CategoryLogic::expenseCategories(m_data);
}

QStringList BudgetDraft::subcategories() const
{
    return planning::subcategoriesOf(m_data, m_budget.category);
}

void BudgetDraft::setCategory(const QString& category)
{
    m_budget.category = category;
    // A subcategory of the same name under the new category stays chosen.
    if (!subcategories().contains(m_budget.subcategory))
        m_budget.subcategory.clear();
}

} // namespace kv
