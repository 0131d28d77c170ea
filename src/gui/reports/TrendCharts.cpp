/*
 * Draws the report's line charts over dated buckets. DateLineChart wraps a QChart with a date axis
 * along the bottom and an amount axis on the left. fit records the buckets and the highest value.
 * markDates, run again whenever the plot area changes, chooses the label step for the plot's
 * width. HistoryChartCard keeps two fixed series, income and spending. CategoryChartCard keeps one
 * line per category and rebuilds its lines only when the category keys change. Both cards skip the
 * work when their input equals what they last drew, and they replace a series' points only when
 * the points differ.
 */
#include "gui/reports/TrendCharts.h"

#include "core/finance/ReportFigures.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ChartStyle.h"
#include "gui/widgets/SectionHeader.h"
#include "gui/widgets/Theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

QList<QPointF> pointsOf(const QLineSeries* series)
{
    return series ? series->points() : QList<QPointF>{};
}

} // namespace

// The view takes the parent, setChart hands the chart to the view, and both axes are children of
// the chart.
DateLineChart::DateLineChart(QWidget* parent, int height, const QString& objectName)
    : m_view(new QChartView(parent))
    , m_chart(new QChart)
    , m_dates(new QCategoryAxis(m_chart))
    , m_amounts(new QValueAxis(m_chart))
{
    chartstyle::styleChart(m_chart);
    // Redrawn at every change of the ledger: solid lines paint fastest.
    chartstyle::styleAxis(m_dates, true, chartstyle::AxisLines::Solid);
    chartstyle::styleAxis(m_amounts, true, chartstyle::AxisLines::Solid);
    chartstyle::setAmountAxis(m_amounts, chartstyle::valueTicks(0, 0));

    m_chart->addAxis(m_dates, Qt::AlignBottom);
    m_chart->addAxis(m_amounts, Qt::AlignLeft);

    m_view->setObjectName(objectName);
    m_view->setChart(m_chart);
    chartstyle::styleView(m_view, height);
    a11y::presentChart(m_view);
    // The connection is kept so the destructor can cut it. The lambda captures this, while the
    // chart, held by the view, can outlive this object and emit plotAreaChanged afterwards.
    m_resized = QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, [this] { markDates(); });
}

DateLineChart::~DateLineChart()
{
    QObject::disconnect(m_resized);
}

QLineSeries* DateLineChart::addSeries(const QString& name, const std::optional<QColor>& colour)
{
    // The series must be added to the chart before it is attached to the axes, and it is attached
    // to both so that it plots against their ranges.
    auto* series = new QLineSeries(m_chart);
    series->setName(name);
    m_chart->addSeries(series);
    series->attachAxis(m_dates);
    series->attachAxis(m_amounts);
    QPen pen = series->pen();
    pen.setWidthF(2);
    // Without a colour, the pen keeps the colour the chart's theme gave the series.
    if (colour)
        pen.setColor(*colour);
    series->setPen(pen);
    return series;
}

void DateLineChart::removeAllSeries()
{
    // QChart deletes every series it removes, so pointers returned by addSeries become invalid;
    // CategoryChartCard clears m_lines right after this call.
    m_chart->removeAllSeries();
}

void DateLineChart::fit(const QList<QDateTime>& buckets, CalendarUnit unit, double top)
{
    // Setting an axis lays the chart out again: axes that stay as they were are left alone.
    const bool days = unit == CalendarUnit::Day;
    // Setting m_step to 0 marks the labels as stale, so markDates recomputes even when the new
    // step equals the old one. For example, 12 monthly buckets replaced by 12 later ones keep the
    // count but need new labels.
    if (m_step == 0 || buckets != m_buckets || days != m_days) {
        m_buckets = buckets;
        m_days = days;
        m_step = 0;
        markDates();
    }
    const chartstyle::ValueTicks ticks = chartstyle::valueTicks(0, top);
    // A new top that yields the same tick maximum and step leaves the amount axis untouched.
    if (ticks.max != m_tickMax || ticks.step != m_tickStep) {
        m_tickMax = ticks.max;
        m_tickStep = ticks.step;
        chartstyle::setAmountAxis(m_amounts, ticks);
    }
}

void DateLineChart::markDates()
{
    // With no buckets, the date axis keeps whatever it last showed.
    if (m_buckets.isEmpty())
        return;
    const chartstyle::DateUnit unit = m_days ? chartstyle::DateUnit::Day : chartstyle::DateUnit::Month;
    // The step depends on the number of buckets, the plot's width and the width one date label
    // needs in the axis font.
    const int step = chartstyle::dateStep(m_buckets.size(), m_chart->plotArea().width(),
                                          chartstyle::dateLabelWidth(unit, m_dates->labelsFont()));
    // The plot area moves when the labels change; the same step again changes nothing.
    if (step == m_step)
        return;
    m_step = step;
    // The last label is centred on the plot's right edge: half of it hangs past the plot.
    const int overhang = int(std::ceil(chartstyle::dateLabelWidth(unit, m_dates->labelsFont()) / 2));
    // The margins are checked first because setting them lays the chart out again and moves the
    // plot area, which fires plotAreaChanged and calls back here.
    if (m_chart->margins().right() != overhang)
        m_chart->setMargins(QMargins(0, 0, overhang, 0));
    // Dates are plotted as milliseconds since the epoch, the same x values the cards give their
    // points.
    const qreal first = qreal(m_buckets.front().toMSecsSinceEpoch());
    // A single bucket still needs a span to draw on.
    const qreal last = m_buckets.size() > 1 ? qreal(m_buckets.back().toMSecsSinceEpoch()) : first + 3600.0 * 1000;
    chartstyle::setDateAxis(m_dates, chartstyle::dateTicks(m_buckets, unit, step), first, last);
}

HistoryChartCard::HistoryChartCard(QWidget* parent)
    : Card(QStringLiteral("Income vs spending"), std::nullopt, parent)
    , m_chart(this, kChartHeight, QStringLiteral("reportHistoryChart"))
{
    setObjectName(QStringLiteral("reportHistoryCard"));
    m_chart.chart()->legend()->hide();
    // Both series are created once and kept; setHistory only replaces their points.
    m_income = m_chart.addSeries(QStringLiteral("Income"), Theme::positive());
    m_spending = m_chart.addSeries(QStringLiteral("Spending"), Theme::negative());
    contentLayout()->addWidget(m_chart.view());
}

void HistoryChartCard::setHistory(const QString& title, const QList<HistoryEntry>& history, CalendarUnit unit,
                                  const QString& symbol)
{
    // The title and accessible name are set before the early return, because the title can change
    // while the buckets stay the same.
    header()->setTitle(title);
    m_chart.view()->setAccessibleName(title);
    // Redrawing a chart is costly; most changes leave these buckets as they were.
    if (history == m_shown && unit == m_unit && symbol == m_symbol && !history.isEmpty())
        return;
    m_shown = history;
    m_unit = unit;
    m_symbol = symbol;
    QList<QPointF> income;
    QList<QPointF> spending;
    QList<QDateTime> buckets;
    double top = 0;
    for (const HistoryEntry& e : history) {
        const qreal x = qreal(e.date.toMSecsSinceEpoch());
        income << QPointF(x, e.income);
        spending << QPointF(x, e.expenses);
        buckets << e.date;
        // top starts at 0 and takes the largest income or expense. For example, entries (500, 700)
        // and (900, 300) give a top of 900.
        top = std::max({top, e.income, e.expenses});
    }
    // Equal points are not replaced, because replace repaints the series.
    if (m_income->points() != income)
        m_income->replace(income);
    if (m_spending->points() != spending)
        m_spending->replace(spending);
    m_chart.fit(buckets, unit, top);
    m_chart.view()->setAccessibleDescription(reports::historyDescription(history, unit, symbol));
}

QString HistoryChartCard::title() const
{
    return header()->title();
}

CategoryChartCard::CategoryChartCard(QWidget* parent)
    : Card(QStringLiteral("Category trend \u2014 top 5 categories"), std::nullopt, parent)
    , m_chart(this, kChartHeight, QStringLiteral("reportCategoryChart"))
{
    setObjectName(QStringLiteral("reportCategoryCard"));
    m_chart.view()->setAccessibleName(QStringLiteral("Category trend, top 5 categories"));
    contentLayout()->addWidget(m_chart.view());
}

void CategoryChartCard::setSeries(const QList<CategorySeries>& series, const QList<QDateTime>& buckets,
                                  CalendarUnit unit, const QString& symbol)
{
    // m_drawn lets a first call with an empty list through, so the legend gets hidden and the
    // description gets set.
    if (m_drawn && series == m_shown && unit == m_unit && symbol == m_symbol)
        return;
    m_drawn = true;
    m_shown = series;
    m_unit = unit;
    m_symbol = symbol;
    double top = 0;
    for (const CategorySeries& s : series)
        for (const SeriesPoint& p : s.value)
            top = std::max(top, p.total);
    m_chart.fit(buckets, unit, top);
    // The same categories keep their lines (and colours, and legend): only the points move.
    bool sameKeys = m_lines.size() == series.size();
    // Keys are compared in order, so the same categories in a new order, such as [Rent, Food]
    // after [Food, Rent], count as different and every line is rebuilt.
    for (qsizetype i = 0; sameKeys && i < series.size(); ++i)
        sameKeys = m_lines.at(i)->name() == series.at(i).key;
    if (!sameKeys) {
        m_chart.removeAllSeries();
        m_lines.clear();
    }
    // When the keys match, m_lines holds one line per series in the same order. Otherwise m_lines
    // was just cleared and is refilled here in series order, so at(i) always has a line.
    for (qsizetype i = 0; i < series.size(); ++i) {
        const CategorySeries& s = series.at(i);
        QList<QPointF> points;
        points.reserve(s.value.size());
        for (const SeriesPoint& p : s.value) {
            points << QPointF(qreal(p.date.toMSecsSinceEpoch()), p.total);
        }
        // The chart's theme gives each category its own colour.
        if (!sameKeys)
            m_lines << m_chart.addSeries(s.key, std::nullopt);
        QLineSeries* line = m_lines.at(i);
        if (line->points() != points)
            line->replace(points);
    }
    // With no categories, the legend is hidden.
    m_chart.chart()->legend()->setVisible(!series.isEmpty());
    m_chart.view()->setAccessibleDescription(reports::categoryDescription(series, unit, symbol));
}

QList<QPointF> CategoryChartCard::points(int index) const
{
    // value gives null for an index outside m_lines, and pointsOf turns that into an empty list.
    return pointsOf(m_lines.value(index));
}

} // namespace kv
