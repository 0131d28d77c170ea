/*
 * Builds the "Income vs spending" card: the constructor wires two bar sets into one series,
 * attached to a month category axis and an amount axis, and setHistory refills them from a list of
 * monthly entries. The chart, sets and axes are made once and kept. Each update replaces the sets'
 * values and, when they differ, the category labels, rather than building the chart anew.
 * monthLabels and incomeValues read back what the chart holds at that moment.
 */
#include "gui/dashboard/IncomeCard.h"

#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ChartStyle.h"
#include "gui/widgets/Theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLinearGradient>
#include <QLocale>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kv {
namespace {

// The standard gradient of a colour, top to bottom, in the bar's own coordinates.
QBrush barGradient(const QColor& colour)
{
    // In ObjectMode the line from (0,0) to (0,1) spans each bar's own bounding box, so every bar
    // runs from lighter at its top to the base colour at its foot, whatever its height.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, colour.lighter(120));
    g.setColorAt(1, colour);
    return QBrush(g);
}

QBarSet* makeSet(const QString& kind, const QColor& colour, QObject* parent)
{
    auto* set = new QBarSet(kind, parent);
    set->setColor(colour); // replaces the brush, so the gradient comes after it
    set->setBrush(barGradient(colour));
    set->setPen(Qt::NoPen);
    return set;
}

} // namespace

IncomeCard::IncomeCard(QWidget* parent)
    : Card(QStringLiteral("Income vs spending"), QStringLiteral("6 months"), parent)
    , m_view(new QChartView(this))
    , m_income(makeSet(QStringLiteral("Income"), Theme::positive(), this))
    , m_spending(makeSet(QStringLiteral("Spending"), Theme::negative(), this))
    , m_months(new QBarCategoryAxis(this))
    , m_amounts(new QValueAxis(this))
{
    setObjectName(QStringLiteral("incomeCard"));
    auto* chart = new QChart;
    chartstyle::styleChart(chart);

    auto* series = new QBarSeries(chart);
    series->append(m_income);
    series->append(m_spending);
    chart->addSeries(series);

    chartstyle::styleAxis(m_months, false);
    m_months->setLineVisible(false);
    chart->addAxis(m_months, Qt::AlignBottom);
    series->attachAxis(m_months);
    chartstyle::styleAxis(m_amounts, true);
    m_amounts->setLineVisible(false);
    // Ticks for a 0 to 0 range give the axis a scale before any history arrives; setHistory
    // replaces them.
    chartstyle::setAmountAxis(m_amounts, chartstyle::valueTicks(0, 0));
    chart->addAxis(m_amounts, Qt::AlignLeft);
    series->attachAxis(m_amounts);

    m_view->setObjectName(QStringLiteral("incomeChart"));
    m_view->setChart(chart);
    chartstyle::styleView(m_view, kChartHeight);
    m_view->setAccessibleName(QStringLiteral("Income vs spending, 6 months"));
    a11y::presentChart(m_view);
    contentLayout()->addWidget(m_view);
}

void IncomeCard::setHistory(const QList<MonthlyHistoryEntry>& history, const QString& symbol)
{
    // Redrawing a chart is costly; most changes leave these six months as they were.
    if (history == m_shown && symbol == m_symbol && !history.isEmpty())
        return;
    // An empty history is never skipped, even when it equals what is shown, so it always empties
    // both sets.
    m_shown = history;
    m_symbol = symbol;
    QStringList months;
    QList<qreal> income;
    QList<qreal> spending;
    QStringList spoken;
    // Starting at 0 keeps the axis top at zero or above. For example, months with income 1200 and
    // spending 1500 give a top of 1500.
    double top = 0;
    const QLocale locale;
    for (const MonthlyHistoryEntry& e : history) {
        const QString month = locale.toString(e.month.toLocalTime().date(), QStringLiteral("MMM"));
        // The category axis merges equal names; a year's span never repeats a month in six.
        months << month;
        income << e.income;
        spending << e.expenses;
        top = std::max({top, e.income, e.expenses});
        spoken << month + QStringLiteral(": income ") + money::format(e.income, symbol) +
                      QStringLiteral(", spending ") + money::format(e.expenses, symbol);
    }
    // The labels are replaced only when they differ, so a change of amounts within the same six
    // months leaves the axis as it is.
    if (m_months->categories() != months) {
        m_months->clear();
        m_months->append(months);
    }
    // Both sets are emptied and refilled in month order, so index i of each set lines up with
    // category i.
    m_income->remove(0, m_income->count());
    m_income->append(income);
    m_spending->remove(0, m_spending->count());
    m_spending->append(spending);
    chartstyle::setAmountAxis(m_amounts, chartstyle::valueTicks(0, top));
    m_view->setAccessibleDescription(spoken.join(QStringLiteral("; ")));
}

QStringList IncomeCard::monthLabels() const
{
    return m_months->categories();
}

// Read back from the bar set, so it reflects the last setHistory and is empty before the first
// one.
QList<double> IncomeCard::incomeValues() const
{
    QList<double> out;
    for (int i = 0; i < m_income->count(); ++i)
        out << m_income->at(i);
    return out;
}

} // namespace kv
