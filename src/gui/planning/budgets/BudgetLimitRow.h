#pragma once

#include "core/finance/PlanningFigures.h"
#include "gui/planning/PlanningRow.h"

class QLabel;

namespace kv {

class CategoryBadge;
class ProgressBar;

// One budget of the Budgets page: badge, name (with the rollover mark) and note, the bar against
// the effective limit, "spent / limit", the warning mark once the limit is reached, and under them
// the caption of what is left or over.
class BudgetLimitRow : public PlanningRow
{
    Q_OBJECT

public:
    explicit BudgetLimitRow(QWidget* parent = nullptr);

    void setLine(const planning::BudgetLine& line, const QString& symbol);

    QLabel* nameLabel() const { return m_name; }
    QLabel* amountsLabel() const { return m_amounts; }
    QLabel* captionLabel() const { return m_caption; }
    ProgressBar* bar() const { return m_bar; }
    bool showsWarning() const;
    bool showsRolloverMark() const;

private:
    CategoryBadge* m_badge;
    QLabel* m_name;
    QLabel* m_rollover;
    QLabel* m_note;
    ProgressBar* m_bar;
    QLabel* m_amounts;
    QLabel* m_warning;
    QLabel* m_caption;
    planning::BudgetLine m_line;
    QString m_symbol;
    bool m_drawn = false;
};

} // namespace kv
