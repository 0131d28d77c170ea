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

// How a shadow's rings are cut into pieces along one axis, in device pixels. Every ring is the base
// grown by the same amount on all sides with its corner circles on the same centres, so between the
// corners each pixel line across the band is the same: the rings are drawn once around a base
// shortened by `extra` whole pixels (the same fraction of a pixel kept, so every edge falls on the
// pixel grid as the full one does) and the line at `middle` is repeated `extra` more times.
struct ShadowAxis
{
    int origin = 0;   // the first device pixel the shadow can touch
    qreal start = 0;  // the base's start, from `origin`
    qreal length = 0; // the shortened base's length
    int size = 0;     // pixels the shortened shadow spans
    int middle = 0;   // a pixel line wholly between the corners
    int extra = 0;    // how many times it is repeated

    ShadowAxis(qreal baseStart, qreal baseLength, qreal radius, qreal spread)
    {
        origin = int(std::floor(baseStart - spread)) - 1;
        start = baseStart - origin;
        // Two whole pixels between the corners keep one that no corner reaches.
        extra = qMax(0, int(std::floor(baseLength - (2 * radius + 2))));
        length = baseLength - extra;
        size = int(std::ceil(start + length + spread)) + 1;
        middle = int(std::ceil(start + radius));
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

QPixmap shadowImage(const ShadowAxis& x, const ShadowAxis& y, qreal radius, qreal spread, int steps, qreal opacity)
{
    const QString key = QStringLiteral("kvshadow:%1:%2:%3:%4:%5:%6:%7:%8")
                            .arg(x.start, 0, 'g', 17)
                            .arg(y.start, 0, 'g', 17)
                            .arg(x.length, 0, 'g', 17)
                            .arg(y.length, 0, 'g', 17)
                            .arg(radius, 0, 'g', 17)
                            .arg(spread, 0, 'g', 17)
                            .arg(steps)
                            .arg(opacity, 0, 'g', 17);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image(x.size, y.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        shadowRings(p, QRectF(x.start, y.start, x.length, y.length), radius, spread, steps, opacity);
    }
    cached = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace

void softShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset, qreal opacity)
{
    if (opacity <= 0 || blur <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = qMax(3, int(std::ceil(blur / 1.5)));
    const qreal spread = blur * 0.6;
    const QRectF base = shape.translated(offset);
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    // Filling every ring over the whole panel on each paint costs more than the rest of a page; the
    // rings are drawn once per size into a small image and laid out around the panel from it. Only
    // for pixels (a printed page keeps its outlines), an unrotated, evenly scaled painter and corners
    // that fit the shape (else a ring's corners would not share their centres).
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const bool pieces = raster && device.type() <= QTransform::TxScale && scale > 0 &&
                        qFuzzyCompare(scale, device.m22()) && world.isInvertible() && radius >= 0 &&
                        radius <= qMin(base.width(), base.height()) / 2;
    if (!pieces) {
        shadowRings(painter, base, radius, spread, steps, opacity);
        painter.restore();
        return;
    }
    const QRectF onDevice = device.mapRect(base);
    const ShadowAxis x(onDevice.left(), onDevice.width(), radius * scale, spread * scale);
    const ShadowAxis y(onDevice.top(), onDevice.height(), radius * scale, spread * scale);
    const QPixmap image = shadowImage(x, y, radius * scale, spread * scale, steps, opacity);
    // Drawn in device pixels, one image pixel to one device pixel; the repeated lines are copies.
    painter.setWorldTransform(device.inverted() * world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const auto& col : x.pieces()) {
        for (const auto& row : y.pieces()) {
            if (col.length <= 0 || row.length <= 0)
                continue;
            painter.drawPixmap(QRect(x.origin + col.to, y.origin + row.to, col.length, row.length), image,
                               QRect(col.from, row.from, col.sourceLength, row.sourceLength));
        }
    }
    painter.restore();
}

QMargins shadowMargins(qreal blur, const QPointF& offset)
{
    const int spread = int(std::ceil(blur * 0.6));
    return QMargins(spread, qMax(0, spread - int(offset.y())), spread, spread + int(std::ceil(offset.y())));
}

void panel(QPainter& painter, const QRectF& shape, const PanelStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    softShadow(painter, shape, style.radius, style.shadowBlur, style.shadowOffset, style.shadowOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fill);
    painter.drawPath(roundedRect(shape, style.radius));
    // The stroke lies wholly inside the shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style.stroke, 1.0));
    painter.drawPath(roundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), style.radius - 0.5));
    painter.restore();
}

} // namespace kv::paint
