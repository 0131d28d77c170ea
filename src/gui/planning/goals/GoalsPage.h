#pragma once

#include "gui/planning/PlanningPage.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <QDate>

namespace kv {

class GoalRow;

// The Savings Goals page: one row per goal in stored order; "Add Goal" in the title row.
class GoalsPage : public PlanningPage
{
    Q_OBJECT

public:
    explicit GoalsPage(AppStore& store, QWidget* parent = nullptr);

    static QString emptyText();

    GoalRow* row(int index) const;

    void openNew();
    void openEdit(const QUuid& id);

protected:
    bool redraw() override;

private:
    QPushButton* m_add;
    OpenOnce<GoalEditorSheet> m_editor;
    QList<QUuid> m_ids;
    QDate m_today; // the local date of the last redraw, for every row's status pill
};

} // namespace kv
