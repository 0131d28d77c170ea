/*
 * Lists the stored savings goals as GoalRows and opens the goal editor for adding or changing one.
 * Each redraw rebuilds the id list and the local date from the store. The rows container creates a
 * row for each id, and each row's edit and delete requests carry that id. Rows are filled from the
 * goal at the same index, so m_ids and the store's goal list stay in step.
 */
#include "gui/planning/goals/GoalsPage.h"

#include "core/finance/PlanningFigures.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/widgets/Accessibility.h"

#include <QPushButton>
#include <QScrollArea>

namespace kv {

GoalsPage::GoalsPage(AppStore& store, QWidget* parent)
    : PlanningPage(store, QStringLiteral("Savings Goals"), emptyText(), DocumentChange::Goals, parent)
{
    setObjectName(QStringLiteral("goalsPage"));
    // Its rows are each a Tab stop: the column is read by its name, each row as the keyboard reaches it.
    a11y::readByNameAlone(scrollArea());
    m_add = addAction(QStringLiteral("plus"), QStringLiteral("Add Goal"), QStringLiteral("addGoalButton"));
    connect(m_add, &QPushButton::clicked, this, &GoalsPage::openNew);
    // Draws the rows once at construction, before any store change arrives.
    refresh();
}

QString GoalsPage::emptyText()
{
    return QStringLiteral("No savings goals yet.\nCreate goals like an emergency fund, house deposit, or holiday pot.");
}

GoalRow* GoalsPage::row(int index) const
{
    return static_cast<GoalRow*>(rows()->rowAt(index));
}

void GoalsPage::openNew()
{
    m_editor.show([this] { return new GoalEditorSheet(m_store, GoalEditorSheet::newGoal(), true, this); });
}

void GoalsPage::openEdit(const QUuid& id)
{
    // An id that no longer matches any stored goal opens nothing.
    for (const SavingsGoal& g : m_store.data().goals) {
        if (g.id == id) {
            m_editor.show([&] { return new GoalEditorSheet(m_store, g, false, this); });
            return;
        }
    }
}

bool GoalsPage::redraw()
{
    const QList<SavingsGoal>& goals = m_store.data().goals;
    // One date is taken per redraw and shared by every row, so all status pills count from the
    // same day.
    m_today = dates::localDate(Clock::now());
    m_ids.clear();
    for (const SavingsGoal& g : goals)
        m_ids.append(g.id);
    rows()->arrange(
        m_ids,
        [this](int index) {
            auto* row = new GoalRow(rows());
            // The id is copied into the handlers, so a row keeps its own goal after m_ids is
            // rebuilt.
            const QUuid id = m_ids.at(index);
            connect(row, &PlanningRow::editRequested, this, [this, id] { openEdit(id); });
            connect(row, &PlanningRow::deleteRequested, this, [this, id] {
                // The round-up setting keeps naming a deleted goal; the round-up then adds nothing.
                m_store.edit(DocumentChange::Goals, [&](AppData& d) { planning::removeRecord(d.goals, id); });
            });
            return row;
        },
        [this](QWidget* row, int index) {
            static_cast<GoalRow*>(row)->setGoal(m_store.data().goals.at(index), m_today);
        });
    // Reports whether any goal exists.
    return !goals.isEmpty();
}

} // namespace kv
