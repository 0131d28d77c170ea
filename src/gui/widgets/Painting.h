#pragma once

#include <QColor>
#include <QMargins>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QFont;
class QPainter;
class QString;

namespace kv::paint {

// Rounded rectangle with a corner radius clamped to the shape.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// `text` (an emoji) centred in `box`, drawn once per text, font, size and colour and then taken
// from a cache: a colour emoji is a bitmap glyph the font engine would decode on every paint.
void emoji(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color);

// A soft drop shadow under a rounded rectangle: layered outlines fading outwards.
void softShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset, qreal opacity);

// Room a widget keeps around its panel so the shadow is not cut off by its own edges.
QMargins shadowMargins(qreal blur, const QPointF& offset);

// The ring a card or row reached with Tab draws just inside its rounded shape, in the kit's focus
// colour, to show that it holds the focus.
void focusRing(QPainter& painter, const QRectF& shape, qreal radius);

// A panel: shadow, fill and a 1 px inner stroke. Copied from a picture drawn once per size and look
// where that gives the same pixels; at an opacity it is dimmed as a whole.
struct PanelStyle
{
    qreal radius = 18;
    QColor fill;
    QColor stroke;
    qreal shadowBlur = 10;
    QPointF shadowOffset{0, 4};
    qreal shadowOpacity = 0.06;
};
void panel(QPainter& painter, const QRectF& shape, const PanelStyle& style);

} // namespace kv::paint
