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

    // `amountsColumn`: the room the widest amounts of the page's rows take (BudgetRow::amountsColumn).
    void setLine(const planning::BudgetLine& line, const QString& symbol, int amountsColumn);

    bool showsWarning() const;
    bool showsRolloverMark() const;

private:
    BudgetRow* m_row;
    QLabel* m_caption;
    planning::BudgetLine m_line;
    QString m_symbol;
    int m_amountsColumn = 0;
    bool m_drawn = false;
};

} // namespace kv
