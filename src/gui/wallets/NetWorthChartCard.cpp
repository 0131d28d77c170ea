/*
 * Draws up to six month-end net worth values as a smoothed line over a gradient-filled area, and
 * keeps the chart's text alternative in step. setHistory places the history at x = 0, 1, 2 and so
 * on, passes the points through smoothed, and feeds the same samples to the line and to the area's
 * upper edge. The area's lower edge is a copy of those samples at y = 0. It then rebuilds the
 * month labels, fits the value axis around the samples and zero, and sets the description from
 * describe. A repeat call with the same history and symbol does nothing.
 */
#include "gui/wallets/NetWorthChartCard.h"

#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ChartStyle.h"
#include "gui/widgets/Theme.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

#include <cmath>

namespace kv {
namespace {

constexpr int kChartHeight = 200;
constexpr int kSamplesPerGap = 16;

QString monthName(const QDateTime& month)
{
    return QLocale().monthName(month.toLocalTime().date().month(), QLocale::ShortFormat);
}

} // namespace

NetWorthChartCard::NetWorthChartCard(QWidget* parent)
    : Card(QStringLiteral("Net worth (6 months)"), std::nullopt, parent)
    , m_view(new QChartView(this))
    , m_chart(new QChart)
    , m_line(new QLineSeries)
    , m_upper(new QLineSeries)
    , m_lower(new QLineSeries)
    , m_area(nullptr)
    , m_x(new QCategoryAxis)
    , m_y(new QValueAxis)
{
    setObjectName(QStringLiteral("netWorthChartCard"));
    chartstyle::styleChart(m_chart);
    m_chart->legend()->hide();

    // The area is filled between m_upper and m_lower, so both must hold samples at the same x
    // values; setHistory gives them the curve and its zero baseline.
    m_area = new QAreaSeries(m_upper, m_lower);
    QLinearGradient fill(QPointF(0, 0), QPointF(0, 1));
    // In bounding-box mode, 0 and 1 are the area's own top and bottom. The fill therefore fades
    // from 30% brand colour at the highest sample to clear at the lowest, whatever the values are.
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, Theme::withAlpha(Theme::brand(), 0.30));
    fill.setColorAt(1, Theme::withAlpha(Theme::brand(), 0));
    m_area->setBrush(fill);
    m_area->setPen(Qt::NoPen);
    m_chart->addSeries(m_area);
    QPen linePen(Theme::brand(), 2);
    m_line->setPen(linePen);
    m_chart->addSeries(m_line);

    m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chartstyle::styleAxis(m_x, false);
    chartstyle::styleAxis(m_y, true);
    // Ticks for an empty range until the first setHistory.
    chartstyle::setAmountAxis(m_y, chartstyle::valueTicks(0, 0));
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(m_area), static_cast<QAbstractSeries*>(m_line)}) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }

    m_view->setObjectName(QStringLiteral("netWorthChart"));
    m_view->setChart(m_chart);
    chartstyle::styleView(m_view, kChartHeight);
    m_view->setAccessibleName(QStringLiteral("Net worth (6 months)"));
    a11y::presentChart(m_view);
    addContent(m_view);
}

QList<QPointF> NetWorthChartCard::smoothed(const QList<QPointF>& points, int steps)
{
    // With two points the result would be the straight segment anyway, and zero or one point has
    // no gap to fill.
    if (points.size() < 3 || steps < 1)
        return points;
    constexpr double kTension = 0.5;
    QList<QPointF> out;
    out.reserve((points.size() - 1) * steps + 1);
    const qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // At the ends the missing neighbour is the end point itself: for i = 0, p0 is p1, so the
        // first tangent is half of p2 − p1.
        const QPointF p0 = points.at(qMax<qsizetype>(0, i - 1));
        const QPointF p1 = points.at(i);
        const QPointF p2 = points.at(i + 1);
        const QPointF p3 = points.at(qMin(n - 1, i + 2));
        const QPointF m1 = (p2 - p0) * kTension;
        const QPointF m2 = (p3 - p1) * kTension;
        for (int s = 0; s < steps; ++s) {
            // t runs from 0 up to (steps − 1)/steps, so each gap starts exactly on p1 and stops
            // short of p2; the next gap, or the final append, supplies p2. Six points at 16 steps
            // give 5 × 16 + 1 = 81 samples.
            const double t = double(s) / steps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1;
            const double h10 = t3 - 2 * t2 + t;
            const double h01 = -2 * t3 + 3 * t2;
            const double h11 = t3 - t2;
            out.append(p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11);
        }
    }
    out.append(points.last());
    return out;
}

QString NetWorthChartCard::describe(const QList<NetWorthPoint>& history, const QString& baseSymbol)
{
    QStringList parts;
    for (const NetWorthPoint& p : history)
        parts.append(monthName(p.month) + QLatin1Char(' ') + money::format(p.value, baseSymbol));
    return QStringLiteral("Net worth by month: ") + parts.join(QStringLiteral(", "));
}

void NetWorthChartCard::setHistory(const QList<NetWorthPoint>& history, const QString& baseSymbol)
{
    // Laying the chart out again is costly; many changes leave the six months as they were.
    if (m_shown && history == m_shownHistory && baseSymbol == m_shownSymbol)
        return;
    m_shown = true;
    m_shownHistory = history;
    m_shownSymbol = baseSymbol;
    QList<QPointF> points;
    // Starting at 0 keeps zero inside the axis even when every value is positive, so the area's
    // baseline stays on screen.
    double low = 0;
    double high = 0;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const double v = history.at(i).value;
        points.append(QPointF(double(i), v));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const QList<QPointF> curve = smoothed(points, kSamplesPerGap);
    // The spline can swing past the points between them, so every sample widens the range, not
    // just the months.
    for (const QPointF& p : curve) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    m_line->replace(curve);
    m_upper->replace(curve);
    QList<QPointF> base;
    for (const QPointF& p : curve)
        base.append(QPointF(p.x(), 0));
    m_lower->replace(base);

    // The previous labels go first; a category axis refuses a label it already holds, so appending
    // a month shown last time would fail.
    for (const QString& label : m_x->categoriesLabels())
        m_x->remove(label);
    for (qsizetype i = 0; i < history.size(); ++i)
        m_x->append(monthName(history.at(i).month), double(i)); // six months never repeat a name
    m_x->setStartValue(0);
    // The 0.2 margin keeps the first and last marks off the edges. qMax keeps the range at least
    // one wide for zero or one month: six months give −0.2 to 5.2, and one month gives −0.2 to
    // 1.2.
    m_x->setRange(-0.2, qMax<double>(1, history.size() - 1) + 0.2);
    chartstyle::setAmountAxis(m_y, chartstyle::valueTicks(low, high));

    // Set on both the chart view and the card, so a screen reader reads the months whichever of
    // the two it lands on.
    const QString description = describe(history, baseSymbol);
    m_view->setAccessibleDescription(description);
    setAccessibleDescription(description);
}

} // namespace kv
