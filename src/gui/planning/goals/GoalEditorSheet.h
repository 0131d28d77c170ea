#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"

class QCheckBox;

namespace kv {

class CalendarPickerField;
class CurrencyPicker;

// Adds a savings goal or changes one: name, target in the goal's currency, saved so far, an
// optional target date with the recurring flag and the monthly suggestion, and the description.
// "Add"/"Save" stays off while the name is empty or the target is 0 or less.
class GoalEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    GoalEditorSheet(AppStore& store, SavingsGoal goal, bool isNew, QWidget* parent = nullptr);

    // What "Add Goal" starts from: "Emergency Fund" in USD, nothing saved, no date.
    static SavingsGoal newGoal();

    const SavingsGoal& goal() const { return m_goal; }

    void setReachBy(const QDateTime& date);

protected:
    RecordWrite confirm() override;

private:
    void refresh();

    AppStore& m_store;
    SavingsGoal m_goal;
    bool m_hasTarget = false;
    QDateTime m_targetDate;
    QLineEdit* m_name;
    MoneyField* m_target;
    CurrencyPicker* m_currency;
    MoneyField* m_saved;
    QCheckBox* m_targetToggle;
    CalendarPickerField* m_reachBy;
    QCheckBox* m_recurring;
    QWidget* m_suggestionRow;
    QLabel* m_suggestion;
    DescriptionSection* m_description;
};

} // namespace kv
