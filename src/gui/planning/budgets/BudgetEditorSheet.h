#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"
#include "gui/planning/budgets/BudgetDraft.h"

class QCheckBox;
class QComboBox;

namespace kv {

// Adds a budget or changes one: category, subcategory (when the category has any), monthly limit,
// rollover and note. Works on a copy (a BudgetDraft, which keeps the form's rules); "Add"/"Save"
// stays off while the limit is 0 or less.
class BudgetEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    BudgetEditorSheet(AppStore& store, Budget budget, bool isNew, QWidget* parent = nullptr);

    // What "Add Budget" starts from.
    static Budget newBudget();

    const Budget& budget() const { return m_draft.budget(); }

protected:
    void save() override;

private:
    // The category and, when it lists any, its subcategory.
    void addCategoryRows();
    // The monthly limit, the rollover and the note.
    void addLimitRows();
    // The form's edits, as its controls make them, go into the draft.
    void connectEdits();
    void fillSubcategories();
    void refresh() override;

    AppStore& m_store;
    BudgetDraft m_draft;
    QComboBox* m_category = nullptr;
    QComboBox* m_subcategory = nullptr;
    MoneyField* m_limit = nullptr;
    QCheckBox* m_rollover = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

} // namespace kv
