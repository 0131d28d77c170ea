#pragma once

#include "core/finance/PlanningFigures.h"
#include "gui/planning/PlanningRow.h"

class QLabel;

namespace kv {

class BudgetRow;

// One budget of the Budgets page: the shared budget row (as on the dashboard) and under it the
// caption of what is left or over. Double click and the menu act through PlanningRow.
class BudgetLimitRow : public PlanningRow
{
    Q_OBJECT

public:
    explicit BudgetLimitRow(QWidget* parent = nullptr);

    void setLine(const planning::BudgetLine& line, const QString& symbol);

    bool showsWarning() const;
    bool showsRolloverMark() const;

private:
    BudgetRow* m_row;
    QLabel* m_caption;
    planning::BudgetLine m_line;
    QString m_symbol;
    bool m_drawn = false;
};

} // namespace kv
