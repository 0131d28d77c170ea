/*
 * Paints a rounded, shadowed panel inset from the widget's edges by the room its shadow needs, and
 * holds a vertical layout for the panel's content. The layout's margins add the caller's padding
 * to that same room, and panelRect removes the same room, so the painted panel and the content
 * area always line up.
 */
#include "gui/widgets/Surface.h"

#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr qreal kSurfaceRadius = 18;
constexpr qreal kShadowBlur = 10;
const QPointF kShadowOffset{0, 4};

} // namespace

Surface::Surface(int padding, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    // Shadow room first, then padding: without the shadow room, content would sit over the shadow
    // rather than inside the panel.
    m_layout->setContentsMargins(shadowRoom() + QMargins(padding, padding, padding, padding));
    m_layout->setSpacing(Theme::spacing(Theme::Spacing::S));
}

void Surface::addContent(QWidget* widget)
{
    m_layout->addWidget(widget);
}

QMargins Surface::shadowRoom()
{
    return paint::shadowMargins(kShadowBlur, kShadowOffset);
}

QRect Surface::panelRect() const
{
    // Must use the same margins as the layout, or the painted panel and its content would drift
    // apart.
    return rect().marginsRemoved(shadowRoom());
}

void Surface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::PanelStyle style;
    style.radius = kSurfaceRadius;
    style.fill = Theme::controlBackground();
    style.stroke = Theme::label(0.06);
    style.shadowBlur = kShadowBlur;
    style.shadowOffset = kShadowOffset;
    style.shadowOpacity = 0.06;
    paint::panel(p, QRectF(panelRect()), style);
}

} // namespace kv
