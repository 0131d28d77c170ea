#pragma once

#include "core/finance/RecurringPosting.h"
#include "gui/widgets/Surface.h"

class QLabel;

namespace kv {

class StepGridLayout;

// The figures above the recurring items: items, bills, income and net per month, bills per year,
// then the next item due and the insight line.
class RecurringSummaryCard : public Surface
{
    Q_OBJECT

public:
    explicit RecurringSummaryCard(QWidget* parent = nullptr);

    void setSummary(const RecurringSummary& summary, const QString& symbol);

    // The value label of a figure by its title ("Items", "Bills / mo", …).
    QLabel* value(const QString& title) const;

private:
    QLabel* addStat(StepGridLayout* row, const QString& title, const QString& objectName);

    QWidget* m_stats;
    QList<QPair<QString, QLabel*>> m_values;
    QWidget* m_nextRow;
    QLabel* m_next;
    QWidget* m_insightRow;
    QLabel* m_insight;
};

} // namespace kv
