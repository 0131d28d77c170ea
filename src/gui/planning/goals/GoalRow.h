#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningRow.h"

#include <QDate>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kv {

class IconLabel;

class Pill;
class ProgressBar;
class Ring;

// One savings goal: ring, name (with the recurring mark), saved / target in the goal's own
// currency, the bar, "by <date>" with the status pill, and the description.
class GoalRow : public PlanningRow
{
    Q_OBJECT

public:
    explicit GoalRow(QWidget* parent = nullptr);

    // Redraws only when the goal or `today` (the local date its status pill counts from) differ
    // from what the row shows.
    void setGoal(const SavingsGoal& goal, const QDate& today);

    // The status pill's text, or none while no pill shows.

private:
    QLabel* dateLabel();
    Pill* pill();
    QLabel* descriptionLabel();

    Ring* m_ring;
    QLabel* m_name;
    QHBoxLayout* m_top = nullptr; // name, recurring mark, amounts
    IconLabel* m_recurring = nullptr;
    QLabel* m_amounts;
    ProgressBar* m_bar;
    QVBoxLayout* m_column = nullptr;   // the top line, the bar, the date line, the description
    QHBoxLayout* m_dateLine = nullptr; // date, status pill
    QLabel* m_date = nullptr;
    Pill* m_pill = nullptr;
    QLabel* m_desc = nullptr;
    std::optional<SavingsGoal> m_goal;
    QDate m_today;
};

} // namespace kv
