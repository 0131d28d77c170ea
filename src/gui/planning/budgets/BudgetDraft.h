#pragma once

#include "core/model/AppData.h"

#include <QStringList>

namespace kv {

// The budget editor's own copy of one budget and the rules its form keeps while it is edited: a
// new budget without a category takes the first one offered, a new category keeps the subcategory
// only where it lists one of that name, and it can be saved with a limit above 0. It reads the
// document (categories, subcategories) and never writes to it; the sheet does, once. `data` must
// outlive the draft (the store's document does).
class BudgetDraft
{
public:
    BudgetDraft(const AppData& data, Budget budget, bool isNew);

    const Budget& budget() const { return m_budget; }
    // The expense categories a budget can be for, in the pickers' order.
    QStringList categories() const;
    // The subcategories the budget's category lists.
    QStringList subcategories() const;
    bool canSave() const { return m_budget.monthlyLimit > 0; }

    void setCategory(const QString& category);
    void setSubcategory(const QString& subcategory) { m_budget.subcategory = subcategory; }
    void setMonthlyLimit(double amount) { m_budget.monthlyLimit = amount; }
    void setRollover(bool on) { m_budget.rollover = on; }
    void setNote(const QString& note) { m_budget.note = note; }

private:
    const AppData& m_data;
    Budget m_budget;
};

} // namespace kv
