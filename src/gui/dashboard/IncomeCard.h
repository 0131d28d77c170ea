#pragma once

#include "core/finance/PeriodFigures.h"
#include "gui/widgets/Card.h"

#include <QList>

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QValueAxis;

namespace kv {

// "Income vs spending" over six months: for each month an income bar and a spending bar side by
// side, months labelled by their abbreviated name. Always a chart, 220 high; a month without any
// keeps its place with zero-height bars.
class IncomeCard : public Card
{
    Q_OBJECT

public:
    static constexpr int kChartHeight = 220;

    explicit IncomeCard(QWidget* parent = nullptr);

    void setHistory(const QList<MonthlyHistoryEntry>& history, const QString& symbol);

    QStringList monthLabels() const;
    QList<double> incomeValues() const;

private:
    QChartView* m_view;
    QBarSet* m_income;
    QBarSet* m_spending;
    QBarCategoryAxis* m_months;
    QValueAxis* m_amounts;
    QList<MonthlyHistoryEntry> m_shown;
    QString m_symbol;
};

} // namespace kv
