/*
 * Paints a rounded card panel with a tinted top band and lays the card's content out inside it.
 * The layout margins keep room for the deepest hover shadow plus 16 points of padding, and
 * panelRect() removes that same room, so the content and the painted panel agree on where the card
 * sits. Each paint draws the panel and shadow, then the band clipped to the panel's outline, then
 * the border and the focus ring on top. The hover spring's progress drives the scale and the
 * shadow, and only while lifting is on.
 */
#include "gui/widgets/BandedSurface.h"

#include "gui/widgets/Labels.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

constexpr qreal kRadius = 18;
constexpr int kPadding = 16;
// Room for the deeper hover shadow (radius 12, 6 down), so lifting never moves the content.
constexpr qreal kRoomBlur = 12;
const QPointF kRoomOffset{0, 6};

} // namespace

BandedSurface::BandedSurface(const QColor& tint, int bandHeight, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_bandHeight(bandHeight)
    , m_layout(new QVBoxLayout(this))
    , m_hover(new motion::HoverSpring(this))
{
    // The same shadow room that panelRect() removes, so the content sits inside the painted panel
    // at every lift.
    m_layout->setContentsMargins(paint::shadowMargins(kRoomBlur, kRoomOffset) +
                                 QMargins(kPadding, kPadding, kPadding, kPadding));
    m_layout->setSpacing(Theme::spacing(Theme::Spacing::S));
}

paint::PanelStyle BandedSurface::restingPanel()
{
    paint::PanelStyle style;
    style.radius = kRadius;
    style.fill = Theme::controlBackground();
    style.stroke = Theme::label(0.06);
    style.shadowBlur = 7;
    style.shadowOffset = QPointF(0, 3);
    style.shadowOpacity = 0.05;
    return style;
}

QHBoxLayout* BandedSurface::addHeader(QLabel* title, QLabel* subtitle)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(Theme::spacing(Theme::Spacing::S));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    for (QLabel* line : {title, subtitle}) {
        Labels::elideToFit(line);
        titles->addWidget(line);
    }
    header->addLayout(titles, 1);
    m_layout->addLayout(header);
    return header;
}

void BandedSurface::setTint(const QColor& tint)
{
    // An equal tint skips the repaint.
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

bool BandedSurface::isHovered() const
{
    return m_hover->isHovered();
}

double BandedSurface::liftProgress() const
{
    // Zero while lifting is off, so paintEvent then neither scales the panel nor deepens its
    // shadow.
    return m_lifts ? m_hover->progress() : 0.0;
}

QRect BandedSurface::panelRect() const
{
    return rect().marginsRemoved(paint::shadowMargins(kRoomBlur, kRoomOffset));
}

void BandedSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(panelRect());
    const double lift = liftProgress();
    // The shadow uses the clamped value, so a spring overshoot never draws past the lifted shadow.
    // The scale uses the raw value: a lift of 1.1 scales by 1.011.
    const double k = std::clamp(lift, 0.0, 1.0);
    if (lift != 0) {
        // The surface grows about its centre; the content, laid out at rest, stays put.
        const qreal scale = 1.0 + 0.01 * lift;
        p.translate(shape.center());
        p.scale(scale, scale);
        p.translate(-shape.center());
    }
    // From rest to lifted; the border is drawn over the band, below.
    paint::PanelStyle style = restingPanel();
    // The border is drawn last, so the band painted next cannot cover it.
    style.stroke = Qt::transparent;
    // At k 0.5, the blur goes from 7 to 9.5, the offset from 3 to 4.5 and the opacity from 0.05 to
    // 0.075.
    style.shadowBlur += (12 - style.shadowBlur) * k;
    style.shadowOffset.ry() += (6 - style.shadowOffset.y()) * k;
    style.shadowOpacity += 0.05 * k;
    paint::panel(p, shape, style);

    const QPainterPath outline = paint::roundedRect(shape, kRadius);
    p.save();
    // The clip rounds the band's top corners with the panel.
    p.setClipPath(outline);
    QLinearGradient band(shape.topLeft(), QPointF(shape.left(), shape.top() + m_bandHeight));
    band.setColorAt(0, Theme::withAlpha(m_tint, 0.16));
    band.setColorAt(1, Theme::withAlpha(m_tint, 0));
    p.fillRect(QRectF(shape.left(), shape.top(), shape.width(), m_bandHeight), band);
    p.restore();

    p.setBrush(Qt::NoBrush);
    const QColor border =
        m_lifts ? m_hover->mixColor(Theme::label(0.06), Theme::withAlpha(m_tint, 0.5)) : Theme::label(0.06);
    p.setPen(QPen(border, 1.0));
    // Inset by half a point, so the 1-point line falls on whole pixels just inside the panel's
    // edge.
    p.drawPath(paint::roundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
    if (hasFocus())
        paint::focusRing(p, shape, kRadius);
}

} // namespace kv
