#include "gui/widgets/Painting.h"

#include "gui/widgets/Theme.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>

#include <array>
#include <cmath>

namespace kv::paint {

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

void emoji(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px(qCeil(box.width() * dpr), qCeil(box.height() * dpr));
    if (px.isEmpty() || text.isEmpty())
        return;
    // The ratio too: the same pixels drawn at another ratio stand for another logical size.
    const QString key = QStringLiteral("kvemoji:%1:%2:%3x%4@%5:%6")
                            .arg(text, font.key())
                            .arg(px.width())
                            .arg(px.height())
                            .arg(dpr)
                            .arg(color.rgba(), 0, 16);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        QImage image(px, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(QPointF(0, 0), box.size()), Qt::AlignCenter, text);
        }
        cached = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, cached);
    }
    painter.drawPixmap(box.topLeft(), cached);
}

namespace {

// The layered outlines of a shadow around `base`, drawn straight onto the painter.
void shadowRings(QPainter& painter, const QRectF& base, qreal radius, qreal spread, int steps, qreal opacity)
{
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        const qreal grow = spread * t;
        // Each ring adds a little darkness; the sum in the middle reaches `opacity`.
        const qreal alpha = opacity * (1.0 - t * 0.85) / steps * 2.2;
        painter.setBrush(Theme::shadow(alpha));
        painter.drawPath(roundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
}

// What a panel or a lone shadow draws, in the units of the painter it is drawn with (`unit` is one
// logical pixel in them).
struct Layers
{
    qreal radius = 0;
    qreal unit = 1;
    bool shadow = false;
    qreal spread = 0;
    int steps = 0;
    qreal opacity = 0;
    QPointF offset;
    bool body = false;
    QColor fill;
    QColor stroke;

    void draw(QPainter& painter, const QRectF& shape) const
    {
        painter.setPen(Qt::NoPen);
        if (shadow)
            shadowRings(painter, shape.translated(offset), radius, spread, steps, opacity);
        if (!body)
            return;
        painter.setBrush(fill);
        painter.drawPath(roundedRect(shape, radius));
        // The stroke lies wholly inside the shape.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, unit));
        const qreal half = unit / 2;
        painter.drawPath(roundedRect(shape.adjusted(half, half, -half, -half), radius - half));
    }

    QString key(const QRectF& shape) const
    {
        return QStringLiteral("kvpanel:%1:%2:%3:%4:%5:%6:%7:%8:%9")
            .arg(shape.x(), 0, 'g', 17)
            .arg(shape.y(), 0, 'g', 17)
            .arg(shape.width(), 0, 'g', 17)
            .arg(shape.height(), 0, 'g', 17)
            .arg(radius, 0, 'g', 17)
            .arg(unit, 0, 'g', 17)
            .arg(shadow ? QStringLiteral("%1:%2:%3:%4:%5")
                              .arg(spread, 0, 'g', 17)
                              .arg(steps)
                              .arg(opacity, 0, 'g', 17)
                              .arg(offset.x(), 0, 'g', 17)
                              .arg(offset.y(), 0, 'g', 17)
                        : QStringLiteral("-"))
            .arg(body ? QString::number(fill.rgba64(), 16) : QStringLiteral("-"))
            .arg(body ? QString::number(stroke.rgba64(), 16) : QStringLiteral("-"));
    }
};

// How a panel is cut into pieces along one axis, in device pixels. The shadow's rings are the shape
// grown by the same amount on all sides with their corner circles on the same centres, and the fill
// and stroke share those centres too (the shadow's moved by its offset), so between the corners each
// pixel line across the panel is the same: the panel is drawn once around a shape shortened by
// `extra` whole pixels (the same fraction of a pixel kept, so every edge falls on the pixel grid as
// the full one does) and the line at `middle` is repeated `extra` more times.
struct PieceAxis
{
    int origin = 0;   // the first device pixel the panel can touch
    qreal start = 0;  // the shape's start, from `origin`
    qreal length = 0; // the shortened shape's length
    int size = 0;     // pixels the shortened panel spans
    int middle = 0;   // a pixel line wholly between the corners
    int extra = 0;    // how many times it is repeated

    PieceAxis(qreal shapeStart, qreal shapeLength, qreal radius, qreal offset, qreal spread)
    {
        origin = int(std::floor(shapeStart + qMin(0.0, offset) - spread)) - 1;
        start = shapeStart - origin;
        // Two whole pixels between the corners keep one that no corner reaches.
        extra = qMax(0, int(std::floor(shapeLength - 2 * radius - std::abs(offset) - 2)));
        length = shapeLength - extra;
        size = int(std::ceil(start + length + qMax(0.0, offset) + spread)) + 1;
        middle = int(std::ceil(start + radius + qMax(0.0, offset)));
    }

    // Pieces of the image and where they go: before the middle line, the line repeated, after it.
    struct Piece
    {
        int from, to, length, sourceLength;
    };
    std::array<Piece, 3> pieces() const
    {
        return {{{0, 0, middle, middle},
                 {middle, middle, extra + 1, 1},
                 {middle + 1, middle + 1 + extra, size - middle - 1, size - middle - 1}}};
    }
};

// Filling every ring, the fill and the stroke over the whole panel on each paint costs more than the
// rest of a page; they are drawn once per size into a small image and laid out around the panel from
// it. Only for pixels (a printed page keeps its outlines), an unrotated, evenly scaled painter and
// corners that fit the shape (else the corners would not share their centres); false when it cannot.
bool drawPieces(QPainter& painter, const QRectF& shape, Layers layers)
{
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (!raster || device.type() > QTransform::TxScale || scale <= 0 || !qFuzzyCompare(scale, device.m22()) ||
        !world.isInvertible() || layers.radius < 0.5 || layers.radius > qMin(shape.width(), shape.height()) / 2)
        return false;

    const QRectF onDevice = device.mapRect(shape);
    layers.radius *= scale;
    layers.unit = scale;
    layers.spread *= scale;
    layers.offset = layers.shadow ? layers.offset * scale : QPointF();
    const qreal spread = layers.shadow ? layers.spread : 0.0;
    const PieceAxis x(onDevice.left(), onDevice.width(), layers.radius, layers.offset.x(), spread);
    const PieceAxis y(onDevice.top(), onDevice.height(), layers.radius, layers.offset.y(), spread);
    const QRectF local(x.start, y.start, x.length, y.length);

    const QString key = layers.key(local);
    QPixmap image;
    if (!QPixmapCache::find(key, &image)) {
        QImage drawn(x.size, y.size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing, true);
            layers.draw(p, local);
        }
        image = QPixmap::fromImage(std::move(drawn));
        QPixmapCache::insert(key, image);
    }
    // The one colour inside the panel: an opaque one is filled plainly, the cheapest way.
    const QRgb inside = image.toImage().pixel(x.middle, y.middle);

    // Drawn in device pixels, one image pixel to one device pixel; the repeated lines are copies.
    painter.save();
    painter.setWorldTransform(device.inverted() * world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const auto xs = x.pieces();
    const auto ys = y.pieces();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        for (std::size_t j = 0; j < ys.size(); ++j) {
            const auto& col = xs[i];
            const auto& row = ys[j];
            if (col.length <= 0 || row.length <= 0)
                continue;
            const QRect target(x.origin + col.to, y.origin + row.to, col.length, row.length);
            if (i == 1 && j == 1 && qAlpha(inside) == 255)
                painter.fillRect(target, QColor::fromRgb(inside));
            else
                painter.drawPixmap(target, image, QRect(col.from, row.from, col.sourceLength, row.sourceLength));
        }
    }
    painter.restore();
    return true;
}

Layers shadowLayers(qreal radius, qreal blur, const QPointF& offset, qreal opacity)
{
    Layers layers;
    layers.radius = radius;
    layers.shadow = opacity > 0 && blur > 0;
    layers.spread = blur * 0.6;
    layers.steps = qMax(3, int(std::ceil(blur / 1.5)));
    layers.opacity = opacity;
    layers.offset = offset;
    return layers;
}

} // namespace

void softShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset, qreal opacity)
{
    if (opacity <= 0 || blur <= 0)
        return;
    painter.save();
    const Layers layers = shadowLayers(radius, blur, offset, opacity);
    if (!drawPieces(painter, shape, layers))
        layers.draw(painter, shape);
    painter.restore();
}

QMargins shadowMargins(qreal blur, const QPointF& offset)
{
    const int spread = int(std::ceil(blur * 0.6));
    return QMargins(spread, qMax(0, spread - int(offset.y())), spread, spread + int(std::ceil(offset.y())));
}

void focusRing(QPainter& painter, const QRectF& shape, qreal radius)
{
    painter.setPen(QPen(Theme::withAlpha(Theme::brand(), 0.8), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(shape.adjusted(1, 1, -1, -1), radius - 1));
}

void panel(QPainter& painter, const QRectF& shape, const PanelStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    Layers layers = shadowLayers(style.radius, style.shadowBlur, style.shadowOffset, style.shadowOpacity);
    layers.body = true;
    layers.fill = style.fill;
    layers.stroke = style.stroke;
    if (!drawPieces(painter, shape, layers))
        layers.draw(painter, shape);
    painter.restore();
}

} // namespace kv::paint
