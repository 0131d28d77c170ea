#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"

class QComboBox;

namespace kv {

class CalendarPickerField;
class SegmentedControl;

// Adds a recurring item or changes one: name, type, amount, category (expense categories for an
// expense, income categories otherwise), frequency and next occurrence. "Add"/"Save" stays off
// while the name is empty or the amount is 0 or less.
class RecurringEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    RecurringEditorSheet(AppStore& store, RecurringRule rule, bool isNew, QWidget* parent = nullptr);

    // What "Add" starts from: an enabled monthly expense in "Bills", due now.
    static RecurringRule newRule();

    const RecurringRule& rule() const { return m_rule; }

    void setType(TxType type);

protected:
    RecordWrite confirm() override;

private:
    void fillCategories();
    void refresh();

    AppStore& m_store;
    RecurringRule m_rule;
    QLineEdit* m_name;
    SegmentedControl* m_type;
    MoneyField* m_amount;
    QComboBox* m_category;
    QComboBox* m_frequency;
    CalendarPickerField* m_next;
};

} // namespace kv
