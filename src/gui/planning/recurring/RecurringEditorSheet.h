#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"
#include "gui/planning/recurring/RecurringDraft.h"

class QComboBox;

namespace kv {

class CalendarPickerField;
class SegmentedControl;

// Adds a recurring item or changes one: name, type, amount, category (expense categories for an
// expense, income categories otherwise), frequency and next occurrence. Works on a copy (a
// RecurringDraft, which keeps the form's rules); "Add"/"Save" stays off while the name is empty or
// the amount is 0 or less.
class RecurringEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    RecurringEditorSheet(AppStore& store, RecurringRule rule, bool isNew, QWidget* parent = nullptr);

    // What "Add" starts from: an enabled monthly expense in "Bills", due now.
    static RecurringRule newRule();

    const RecurringRule& rule() const { return m_draft.rule(); }

    void setType(TxType type);

protected:
    void save() override;

private:
    // The name, the type and the amount.
    void addAmountRows();
    // The category, the frequency and the next occurrence.
    void addScheduleRows();
    // The form's edits, as its controls make them, go into the draft.
    void connectEdits();
    void fillCategories();
    void refresh() override;

    AppStore& m_store;
    RecurringDraft m_draft;
    QLineEdit* m_name = nullptr;
    SegmentedControl* m_type = nullptr;
    MoneyField* m_amount = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_frequency = nullptr;
    CalendarPickerField* m_next = nullptr;
};

} // namespace kv
