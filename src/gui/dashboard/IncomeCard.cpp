#include "gui/dashboard/IncomeCard.h"

#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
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
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(Theme::secondaryLabel());
    chart->legend()->setFont(Theme::font(Theme::TextStyle::Caption));

    auto* series = new QBarSeries(chart);
    series->append(m_income);
    series->append(m_spending);
    chart->addSeries(series);

    m_months->setGridLineVisible(false);
    m_months->setLineVisible(false);
    m_months->setLabelsColor(Theme::secondaryLabel());
    m_months->setLabelsFont(Theme::font(Theme::TextStyle::Caption2));
    chart->addAxis(m_months, Qt::AlignBottom);
    series->attachAxis(m_months);
    m_amounts->setLabelsColor(Theme::secondaryLabel());
    m_amounts->setLabelsFont(Theme::font(Theme::TextStyle::Caption2));
    m_amounts->setGridLineColor(Theme::separator());
    m_amounts->setLineVisible(false);
    m_amounts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_amounts, Qt::AlignLeft);
    series->attachAxis(m_amounts);

    m_view->setObjectName(QStringLiteral("incomeChart"));
    m_view->setChart(chart);
    m_view->setRenderHint(QPainter::Antialiasing, true);
    m_view->setFrameShape(QFrame::NoFrame);
    // The card's own fill behind the chart, not the window colour of a scroll view.
    m_view->setBackgroundBrush(Theme::controlBackground());
    m_view->setFixedHeight(kChartHeight);
    m_view->setAccessibleName(QStringLiteral("Income vs spending, 6 months"));
    a11y::presentChart(m_view);
    contentLayout()->addWidget(m_view);
}

void IncomeCard::setHistory(const QList<MonthlyHistoryEntry>& history, const QString& symbol)
{
    // Redrawing a chart is costly; most changes leave these six months as they were.
    if (history == m_shown && symbol == m_symbol && !history.isEmpty())
        return;
    m_shown = history;
    m_symbol = symbol;
    QStringList months;
    QList<qreal> income;
    QList<qreal> spending;
    QStringList spoken;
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
    if (m_months->categories() != months) {
        m_months->clear();
        m_months->append(months);
    }
    m_income->remove(0, m_income->count());
    m_income->append(income);
    m_spending->remove(0, m_spending->count());
    m_spending->append(spending);
    m_amounts->setRange(0, top > 0 ? top * 1.1 : 1);
    m_amounts->applyNiceNumbers();
    m_view->setAccessibleDescription(spoken.join(QStringLiteral("; ")));
}

QStringList IncomeCard::monthLabels() const
{
    return m_months->categories();
}

QList<double> IncomeCard::incomeValues() const
{
    QList<double> out;
    for (int i = 0; i < m_income->count(); ++i)
        out << m_income->at(i);
    return out;
}

QList<double> IncomeCard::spendingValues() const
{
    QList<double> out;
    for (int i = 0; i < m_spending->count(); ++i)
        out << m_spending->at(i);
    return out;
}

} // namespace kv
