#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

QImage drawn(qreal dpr, qreal side, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QImage image(qRound(40 * dpr), qRound(40 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(4, 6, side, side));
    return image;
}

} // namespace

// An emoji taken from the cache looks as one drawn afresh, every time. The two cases share their
// font and their size in pixels, so only the pixel ratio tells their cached drawings apart.
TEST(PaintEmoji, LooksAsTheTextDrawnDirectly)
{
    const QString text = QStringLiteral("\U0001F354");
    const QFont font = Theme::font(14);
    const struct
    {
        qreal dpr;
        qreal side;
    } cases[] = {{1.0, 28}, {2.0, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpr);
        const QImage direct = drawn(c.dpr, c.side, [&](QPainter& p, const QRectF& box) {
            p.setFont(font);
            p.setPen(Theme::label());
            p.drawText(box, Qt::AlignCenter, text);
        });
        const auto cached = [&](QPainter& p, const QRectF& box) { paint::emoji(p, box, text, font, Theme::label()); };
        const QImage first = drawn(c.dpr, c.side, cached);
        EXPECT_EQ(first, direct);
        EXPECT_EQ(drawn(c.dpr, c.side, cached), first);
    }
}

// A shadow laid out from its cached pieces looks as its rings drawn one by one (which a recording
// painter still does): at whole and half pixels, at two pixel ratios, for a small and a wide panel,
// and drawn twice so the second comes from the cache.
TEST(PaintSoftShadow, LooksAsTheRingsDrawnDirectly)
{
    const struct
    {
        qreal dpr;
        QRectF shape;
        qreal radius;
        qreal blur;
        QPointF offset;
    } cases[] = {
        {1.0, {14, 12, 220, 90}, 18, 10, {0, 4}},    {1.0, {14.5, 12.25, 221.5, 90.75}, 18, 12, {0, 6}},
        {2.0, {14, 12, 220, 90}, 18, 7, {0, 3}},     {1.0, {20, 20, 36, 36}, 18, 10, {0, 4}},
        {1.0, {16, 16, 30, 200}, 8, 10.5, {0, 4.5}}, {2.0, {15.5, 13, 41, 37}, 12, 9, {0, 3.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpr);
        SCOPED_TRACE(c.shape.x());
        const QSize size(qCeil((c.shape.right() + 30) * c.dpr), qCeil((c.shape.bottom() + 30) * c.dpr));
        const auto canvas = [&] {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::white);
            return image;
        };
        const auto shadow = [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            paint::softShadow(p, c.shape, c.radius, c.blur, c.offset, 0.3);
        };
        QPicture rings;
        {
            QPainter p(&rings);
            shadow(p);
        }
        QImage direct = canvas();
        {
            QPainter p(&direct);
            rings.play(&p);
        }
        for (int round = 0; round < 2; ++round) {
            QImage pieces = canvas();
            {
                QPainter p(&pieces);
                shadow(p);
            }
            int worst = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = direct.pixel(x, y);
                    const QRgb b = pieces.pixel(x, y);
                    worst = std::max(
                        {worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, 2) << "round " << round;
        }
        // The shadow is there at all: the middle of the panel is darker than the corner far away.
        EXPECT_LT(qRed(direct.pixel(size.width() / 2, size.height() / 2)), 250);
    }
}
