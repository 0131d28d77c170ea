#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"

class QCheckBox;
class QComboBox;

namespace kv {

// Adds a budget or changes one: category, subcategory (when the category has any), monthly limit,
// rollover and note. "Add"/"Save" stays off while the limit is 0 or less.
class BudgetEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    BudgetEditorSheet(AppStore& store, Budget budget, bool isNew, QWidget* parent = nullptr);

    // What "Add Budget" starts from.
    static Budget newBudget();

    const Budget& budget() const { return m_budget; }

protected:
    RecordWrite confirm() override;

private:
    void setCategory(const QString& category);
    void fillSubcategories();
    void refresh();

    AppStore& m_store;
    Budget m_budget;
    QComboBox* m_category;
    QComboBox* m_subcategory;
    MoneyField* m_limit;
    QCheckBox* m_rollover;
    QPlainTextEdit* m_note;
};

} // namespace kv
