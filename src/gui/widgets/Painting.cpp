#include "gui/widgets/Painting.h"

#include "gui/widgets/Theme.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>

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

// The rings softShadow lays around `base`, each adding a little darkness.
void shadowRings(QPainter& painter, const QRectF& base, qreal radius, qreal blur, qreal opacity)
{
    const int steps = qMax(3, int(std::ceil(blur / 1.5)));
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        const qreal grow = blur * t * 0.6;
        // Each ring adds a little darkness; the sum in the middle reaches `opacity`.
        const qreal alpha = opacity * (1.0 - t * 0.85) / steps * 2.2;
        painter.setBrush(Theme::shadow(alpha));
        painter.drawPath(roundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
}

bool whole(qreal v)
{
    return v == std::round(v);
}

// The rings around a large shape on whole pixels, from a small drawing of them kept once: its four
// corners, its edges stretched along the shape's straight sides and its middle over the inside,
// the same pixels as the rings drawn over the whole shape (a card repaints its shadow on every
// redraw, a dozen antialiased fills of its size). False where that does not hold; nothing drawn.
bool shadowPieces(QPainter& painter, const QRectF& base, qreal radius, qreal blur, qreal opacity)
{
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || !whole(device.dx()) || !whole(device.dy()) ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (!whole(base.x()) || !whole(base.y()) || !whole(base.width()) || !whole(base.height()) || radius < 0)
        return false;
    // Rings reach `spread` past the shape; a corner's curve ends `k` inside it.
    const int margin = int(std::ceil(blur * 0.6)) + 1;
    const int k = int(std::ceil(radius)) + 1;
    const int side = 2 * k + 1;
    const int corner = margin + k;
    const int w = int(base.width());
    const int h = int(base.height());
    if (w < side || h < side)
        return false;

    const QString key = QStringLiteral("kvshadow:%1:%2:%3:%4:%5")
                            .arg(radius)
                            .arg(blur)
                            .arg(opacity)
                            .arg(Theme::shadow(1.0).rgba(), 0, 16)
                            .arg(painter.renderHints().toInt());
    QPixmap pieces;
    if (!QPixmapCache::find(key, &pieces)) {
        const int extent = side + 2 * margin;
        QImage image(extent, extent, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.setPen(Qt::NoPen);
            shadowRings(p, QRectF(margin, margin, side, side), radius, blur, opacity);
        }
        pieces = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pieces);
    }

    const int x = int(base.x()) - margin;
    const int y = int(base.y()) - margin;
    const int width = w + 2 * margin;
    const int height = h + 2 * margin;
    const int midW = width - 2 * corner;
    const int midH = height - 2 * corner;
    const int far = side + 2 * margin - corner; // where the far corners start in the drawing
    painter.save();
    // Stretched pieces repeat their one column or row of pixels exactly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int xs[3] = {x, x + corner, x + corner + midW};
    const int ws[3] = {corner, midW, corner};
    const int sxs[3] = {0, corner, far};
    const int sws[3] = {corner, 1, corner};
    const int ys[3] = {y, y + corner, y + corner + midH};
    const int hs[3] = {corner, midH, corner};
    const int sys[3] = {0, corner, far};
    const int shs[3] = {corner, 1, corner};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (ws[col] <= 0 || hs[row] <= 0)
                continue;
            painter.drawPixmap(QRect(xs[col], ys[row], ws[col], hs[row]), pieces,
                               QRect(sxs[col], sys[row], sws[col], shs[row]));
        }
    }
    painter.restore();
    return true;
}

} // namespace

void softShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset, qreal opacity)
{
    if (opacity <= 0 || blur <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF base = shape.translated(offset);
    if (!shadowPieces(painter, base, radius, blur, opacity))
        shadowRings(painter, base, radius, blur, opacity);
    painter.restore();
}

QMargins shadowMargins(qreal blur, const QPointF& offset)
{
    const int spread = int(std::ceil(blur * 0.6));
    return QMargins(spread, qMax(0, spread - int(offset.y())), spread, spread + int(std::ceil(offset.y())));
}

namespace {

void drawPanel(QPainter& painter, const QRectF& shape, const PanelStyle& style)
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

// Whether a picture of the panel copied into place gives the same pixels: a raster painter that
// only moves what it draws.
bool copiesExactly(QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.transform().type() <= QTransform::TxTranslate &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

void panel(QPainter& painter, const QRectF& shape, const PanelStyle& style)
{
    if (!copiesExactly(painter) || shape.isEmpty()) {
        drawPanel(painter, shape, style);
        return;
    }
    // Drawn once per size and look and then copied: the shadow's rings are most of what a page of
    // cards costs to paint, and the cards of a page share a few sizes. The picture keeps the
    // shape's place within a pixel, so the copy lands on the same pixels as drawing would.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF at = painter.transform().map(shape.topLeft());
    const QPointF inPixel(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    const qreal reach = style.shadowBlur * 0.6 + qMax(qAbs(style.shadowOffset.x()), qAbs(style.shadowOffset.y()));
    const int pad = int(std::ceil(qMax<qreal>(0, reach))) + 2;
    const QSizeF canvas = shape.size() + QSizeF(2 * pad + 1, 2 * pad + 1);
    const QSize px(qCeil(canvas.width() * dpr), qCeil(canvas.height() * dpr));
    const QString key = QStringLiteral("kvpanel:%1x%2+%3,%4@%5:%6:%7:%8:%9,%10,%11,%12")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(inPixel.x())
                            .arg(inPixel.y())
                            .arg(dpr)
                            .arg(style.radius)
                            .arg(style.fill.rgba(), 0, 16)
                            .arg(style.stroke.rgba(), 0, 16)
                            .arg(style.shadowBlur)
                            .arg(style.shadowOffset.x())
                            .arg(style.shadowOffset.y())
                            .arg(style.shadowOpacity);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        QImage image(px, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            drawPanel(p, QRectF(QPointF(pad, pad) + inPixel, shape.size()), style);
        }
        cached = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, cached);
    }
    // At an opacity the panel is dimmed as a whole: its fill hides the shadow beneath it.
    painter.drawPixmap(shape.topLeft() - inPixel - QPointF(pad, pad), cached);
}

} // namespace kv::paint
