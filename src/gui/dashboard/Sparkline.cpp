/*
 * Draws a list of values as a smooth filled line scaled to the widget. setValues stores the values
 * and their spoken text and schedules a repaint; paintEvent maps the values into an inset area
 * with pointsIn, turns the points into cubic segments with smoothPath, then fills under the curve
 * and strokes it on top.
 */
#include "gui/dashboard/Sparkline.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Tangents are scaled by one minus this, so 0.5 halves them; a larger value gives flatter bends.
constexpr qreal kTension = 0.5;
constexpr qreal kLineWidth = 2.5;

} // namespace

Sparkline::Sparkline(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heroSparkline"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    a11y::setRole(this, QAccessible::Chart);
    setAccessibleName(QStringLiteral("Net worth, last 6 months"));
}

void Sparkline::setValues(const QList<double>& values, const QStringList& spoken)
{
    m_values = values;
    setAccessibleDescription(spoken.join(QStringLiteral("; ")));
    update();
}

QPainterPath Sparkline::smoothPath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    const int n = int(points.size());
    // At an end the missing neighbour is the point itself, so span 1 keeps the one-sided
    // difference. For (0,0),(10,10),(20,0): tangent(0) is (5,5) and tangent(1) is (20,0)·0.5·0.5 =
    // (5,0).
    auto tangent = [&](int i) {
        const QPointF before = points.at(std::max(i - 1, 0));
        const QPointF after = points.at(std::min(i + 1, n - 1));
        // One-sided at the ends, central inside.
        const qreal span = (i == 0 || i == n - 1) ? 1.0 : 0.5;
        return (after - before) * (1.0 - kTension) * span;
    };
    for (int i = 0; i + 1 < n; ++i) {
        // A third of each tangent on either side gives the Bézier control points: (5/3,5/3) and
        // (10−5/3,10) for the first segment above.
        const QPointF c1 = points.at(i) + tangent(i) / 3.0;
        const QPointF c2 = points.at(i + 1) - tangent(i + 1) / 3.0;
        path.cubicTo(c1, c2, points.at(i + 1));
    }
    return path;
}

QList<QPointF> Sparkline::pointsIn(const QRectF& area) const
{
    QList<QPointF> points;
    if (m_values.isEmpty())
        return points;
    double lo = *std::min_element(m_values.cbegin(), m_values.cend());
    double hi = *std::max_element(m_values.cbegin(), m_values.cend());
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return points;
    // A flat series widens to lo−1..hi+1, so the division below never divides by zero and the line
    // runs through the middle.
    if (hi - lo <= 0) {
        lo -= 1;
        hi += 1;
    }
    const int n = int(m_values.size());
    for (int i = 0; i < n; ++i) {
        const qreal x = n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1);
        const qreal y = area.bottom() - area.height() * (m_values.at(i) - lo) / (hi - lo);
        points.append(QPointF(x, y));
    }
    return points;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    // Inset by the pen width at the sides and twice it top and bottom, so the round-capped stroke
    // is not clipped.
    const QRectF area = QRectF(rect()).adjusted(kLineWidth, kLineWidth * 2, -kLineWidth, -kLineWidth * 2);
    const QList<QPointF> points = pointsIn(area);
    // No values, one value or a non-finite one leave the widget blank.
    if (points.size() < 2)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath line = smoothPath(points);

    QPainterPath fill = line;
    fill.lineTo(points.last().x(), height());
    fill.lineTo(points.first().x(), height());
    fill.closeSubpath();
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, Theme::onHero(0.35));
    shade.setColorAt(1, Theme::onHero(0.02));
    p.fillPath(fill, shade);

    p.setPen(QPen(Theme::onHero(), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

} // namespace kv
