/*
 * Holds the goal editor's working copy and turns it into what Save writes; the target date's
 * switch decides both whether a monthly suggestion exists and whether the date and recurring flag
 * are kept.
 */
#include "gui/planning/goals/GoalDraft.h"

#include "core/finance/PlanningFigures.h"

namespace kv {

GoalDraft::GoalDraft(SavingsGoal goal, const QString& baseCurrency, const QDateTime& offeredDate)
    : m_goal(std::move(goal))
    , m_targetDate(m_goal.targetDate, offeredDate)
{
    if (m_goal.currency.isEmpty())
        m_goal.currency = baseCurrency;
}

std::optional<QString> GoalDraft::suggestion() const
{
    if (!m_targetDate.isOn())
        return std::nullopt;
    return planning::goalSuggestion(m_goal.target, m_goal.saved, m_goal.currency, m_targetDate.date());
}

bool GoalDraft::canSave() const
{
    return !m_goal.name.isEmpty() && m_goal.target > 0;
}

SavingsGoal GoalDraft::toSave() const
{
    SavingsGoal out = m_goal;
    out.targetDate = m_targetDate.toSave();
    // With the switch off, the saved goal has neither a date nor the recurring flag, even if the
    // box was left ticked.
    if (!m_targetDate.isOn())
        out.recurring = false;
    return out;
}

} // namespace kv
