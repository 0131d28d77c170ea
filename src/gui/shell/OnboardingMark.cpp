#include "gui/shell/OnboardingMark.h"

#include "gui/widgets/Accessibility.h"

#include "gui/widgets/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>

namespace kv {
namespace {

constexpr qreal kBaseline = 0.66;
constexpr qreal kHalfFoot = 0.055;
constexpr qreal kLead = 0.085; // baseline before the first and after the last peak

struct Peak
{
    qreal x;
    qreal height;
};

constexpr std::array<Peak, 4> kPeaks{{{0.30, 0.16}, {0.42, 0.26}, {0.54, 0.36}, {0.68, 0.50}}};

QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// A rounded rectangle with the softer "continuous" corners: the curve starts earlier than a
// circular arc of the same radius and meets the straight edge tangentially.
QPainterPath continuousRoundedRect(const QRectF& r, qreal radius)
{
    radius = qMin(radius, qMin(r.width(), r.height()) / 2);
    const qreal reach = qMin(radius * 1.28, qMin(r.width(), r.height()) / 2);
    const qreal k = reach * 0.55;
    QPainterPath path;
    path.moveTo(r.left() + reach, r.top());
    path.lineTo(r.right() - reach, r.top());
    path.cubicTo(r.right() - reach + k, r.top(), r.right(), r.top() + reach - k, r.right(), r.top() + reach);
    path.lineTo(r.right(), r.bottom() - reach);
    path.cubicTo(r.right(), r.bottom() - reach + k, r.right() - reach + k, r.bottom(), r.right() - reach, r.bottom());
    path.lineTo(r.left() + reach, r.bottom());
    path.cubicTo(r.left() + reach - k, r.bottom(), r.left(), r.bottom() - reach + k, r.left(), r.bottom() - reach);
    path.lineTo(r.left(), r.top() + reach);
    path.cubicTo(r.left(), r.top() + reach - k, r.left() + reach - k, r.top(), r.left() + reach, r.top());
    path.closeSubpath();
    return path;
}

} // namespace

QuorbMark::QuorbMark(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    a11y::setRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Quorb"));
}

QPainterPath QuorbMark::peaksPath(qreal s)
{
    const qreal base = kBaseline * s;
    QPainterPath path;
    path.moveTo((kPeaks.front().x - kLead) * s, base);
    for (const Peak& p : kPeaks) {
        path.lineTo((p.x - kHalfFoot) * s, base);
        path.lineTo(p.x * s, base - p.height * s);
        path.lineTo((p.x + kHalfFoot) * s, base);
    }
    path.lineTo((kPeaks.back().x + kLead) * s, base);
    path.closeSubpath();
    return path;
}

QPainterPath QuorbMark::tipPath(qreal s)
{
    QPainterPath path;
    path.moveTo(0.625 * s, kBaseline * s);
    path.lineTo(0.68 * s, 0.16 * s);
    path.lineTo(0.735 * s, kBaseline * s);
    path.closeSubpath();
    return path;
}

void QuorbMark::paint(QPainter& painter, const QRectF& area)
{
    const qreal s = qMin(area.width(), area.height());
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0.0, srgb(0.05, 0.40, 0.42));
    fill.setColorAt(0.5, Theme::brand());
    fill.setColorAt(1.0, Theme::teal());
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(area, 0.224 * s));

    painter.translate(area.topLeft());
    painter.setBrush(srgb(1, 1, 1, 0.95));
    painter.drawPath(peaksPath(s));
    painter.setBrush(srgb(1.0, 0.82, 0.30));
    painter.drawPath(tipPath(s));

    const QSizeF bar(0.46 * s, 0.026 * s);
    const QRectF barRect(QPointF(0.49 * s - bar.width() / 2, 0.647 * s - bar.height() / 2), bar);
    painter.setBrush(srgb(1, 1, 1, 0.9));
    painter.drawPath(continuousRoundedRect(barRect, 0.013 * s));
    painter.restore();
}

void QuorbMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

} // namespace kv
