#include "gui/widgets/BandedSurface.h"

#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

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
{
    setAttribute(Qt::WA_Hover);
    m_layout->setContentsMargins(paint::shadowMargins(kRoomBlur, kRoomOffset) +
                                 QMargins(kPadding, kPadding, kPadding, kPadding));
    m_layout->setSpacing(Theme::spacing(Theme::Spacing::S));
}

void BandedSurface::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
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
    const bool lifted = m_lifts && m_hover;
    paint::PanelStyle style;
    style.radius = kRadius;
    style.fill = Theme::controlBackground();
    style.stroke = Qt::transparent;
    style.shadowBlur = lifted ? 12 : 7;
    style.shadowOffset = lifted ? QPointF(0, 6) : QPointF(0, 3);
    style.shadowOpacity = lifted ? 0.10 : 0.05;
    paint::panel(p, shape, style);

    const QPainterPath outline = paint::roundedRect(shape, kRadius);
    p.save();
    p.setClipPath(outline);
    QLinearGradient band(shape.topLeft(), QPointF(shape.left(), shape.top() + m_bandHeight));
    band.setColorAt(0, Theme::withAlpha(m_tint, 0.16));
    band.setColorAt(1, Theme::withAlpha(m_tint, 0));
    p.fillRect(QRectF(shape.left(), shape.top(), shape.width(), m_bandHeight), band);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lifted ? Theme::withAlpha(m_tint, 0.5) : Theme::label(0.06), 1.0));
    p.drawPath(paint::roundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
}

void BandedSurface::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void BandedSurface::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}

} // namespace kv
