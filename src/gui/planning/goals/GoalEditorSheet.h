#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"
#include "gui/planning/goals/GoalDraft.h"

class QCheckBox;

namespace kv {

class CalendarPickerField;
class CurrencyPicker;

// Adds a savings goal or changes one: name, target in the goal's currency, saved so far, an
// optional target date with the recurring flag and the monthly suggestion, and the description.
// Works on a copy (a GoalDraft, which keeps the form's rules); "Add"/"Save" stays off while the
// name is empty or the target is 0 or less.
class GoalEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    GoalEditorSheet(AppStore& store, SavingsGoal goal, bool isNew, QWidget* parent = nullptr);

    // What "Add Goal" starts from: "Emergency Fund" in USD, nothing saved, no date.
    static SavingsGoal newGoal();

    const SavingsGoal& goal() const { return m_draft.goal(); }

    void setReachBy(const QDateTime& date);

protected:
    void save() override;

private:
    // The name, the target with its currency, and what is saved so far.
    void addAmountRows();
    // The target date's switch and date, the recurring flag and the monthly suggestion.
    void addDateRows();
    // The form's edits, as its controls make them, go into the draft.
    void connectEdits();
    void refresh() override;

    AppStore& m_store;
    GoalDraft m_draft;
    QLineEdit* m_name = nullptr;
    MoneyField* m_target = nullptr;
    CurrencyPicker* m_currency = nullptr;
    MoneyField* m_saved = nullptr;
    QCheckBox* m_targetToggle = nullptr;
    CalendarPickerField* m_reachBy = nullptr;
    QCheckBox* m_recurring = nullptr;
    QWidget* m_suggestionRow = nullptr;
    QLabel* m_suggestion = nullptr;
    DescriptionSection* m_description = nullptr;
};

} // namespace kv
