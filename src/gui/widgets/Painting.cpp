#include "gui/widgets/Painting.h"

#include "gui/widgets/Theme.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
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

void softShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset, qreal opacity)
{
    if (opacity <= 0 || blur <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = qMax(3, int(std::ceil(blur / 1.5)));
    const QRectF base = shape.translated(offset);
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        const qreal grow = blur * t * 0.6;
        // Each ring adds a little darkness; the sum in the middle reaches `opacity`.
        const qreal alpha = opacity * (1.0 - t * 0.85) / steps * 2.2;
        painter.setBrush(Theme::shadow(alpha));
        painter.drawPath(roundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow));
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
