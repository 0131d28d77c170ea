#pragma once

#include "core/finance/PeriodFigures.h"
#include "gui/widgets/Card.h"

#include <QList>

namespace kv {

class EmptyHint;

// Horizontal bars, one per category: the category name at the left, a bar in the category's
// gradient with rounded ends, and the total as money just after its end. 32 points per bar,
// never lower than 160.
class SpendingBars : public QWidget
{
    Q_OBJECT

public:
    explicit SpendingBars(QWidget* parent = nullptr);

    void setTotals(const QList<CategoryTotal>& totals, const QString& symbol);
    const QList<CategoryTotal>& totals() const { return m_totals; }
    QStringList amountTexts() const { return m_amounts; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<CategoryTotal> m_totals;
    QStringList m_amounts;
    QString m_symbol;
};

// "Spending by category" this month: the eight largest categories, or the empty hint.
class SpendingCard : public Card
{
    Q_OBJECT

public:
    explicit SpendingCard(QWidget* parent = nullptr);

    void setTotals(const QList<CategoryTotal>& totals, const QString& symbol);

private:
    EmptyHint* m_empty;
    SpendingBars* m_bars;
};

} // namespace kv
