#pragma once

#include "core/model/AppData.h"
#include "gui/planning/TargetDateChoice.h"

#include <QString>

#include <optional>

namespace kv {

// The goal editor's own copy of one savings goal and the rules its form keeps while it is edited:
// an empty currency is the base currency, the target date is kept while its switch is off (and
// written, with the recurring flag, only while it is on), and the monthly suggestion and whether it
// can be saved follow the figures. Nothing here writes to the store; the sheet does, once.
class GoalDraft
{
public:
    // `offeredDate`: the date the switch offers a goal that has none.
    GoalDraft(SavingsGoal goal, const QString& baseCurrency, const QDateTime& offeredDate);

    const SavingsGoal& goal() const { return m_goal; }
    const TargetDateChoice& targetDate() const { return m_targetDate; }
    // "Save $100.00/mo for 10 months to hit this."; none without a date or once no month remains.
    std::optional<QString> suggestion() const;
    // A name and a target above 0.
    bool canSave() const;
    // What the primary action writes: the date only while its switch is on, and a goal without a
    // date is not recurring (it has nothing to restart after).
    SavingsGoal toSave() const;

    void setName(const QString& name) { m_goal.name = name; }
    void setTarget(double amount) { m_goal.target = amount; }
    void setSaved(double amount) { m_goal.saved = amount; }
    void setCurrency(const QString& code) { m_goal.currency = code; }
    void setHasTargetDate(bool on) { m_targetDate.setOn(on); }
    void setTargetDate(const QDateTime& date) { m_targetDate.setDate(date); }
    void setRecurring(bool on) { m_goal.recurring = on; }
    void setDescription(const QString& text) { m_goal.desc = text; }

private:
    SavingsGoal m_goal;
    TargetDateChoice m_targetDate;
};

} // namespace kv
