#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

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

namespace {

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The largest difference of a colour channel between what `draw` paints straight (recorded, which
// draws every outline one by one) and what it paints on pixels (from its cached pieces), on a canvas
// of `size` logical pixels at `dpr`. Drawn twice so the second comes from the cache.
int worstDifference(qreal dpr, QSizeF size, const std::function<void(QPainter&)>& draw, QImage* direct = nullptr)
{
    const QSize pixels(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    const auto canvas = [&] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        return image;
    };
    QPicture outlines;
    {
        QPainter p(&outlines);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    const QImage straight = [&] {
        QImage image = canvas();
        QPainter p(&image);
        outlines.play(&p);
        return image;
    }();
    if (direct)
        *direct = straight;
    int worst = 0;
    for (int round = 0; round < 2; ++round) {
        QImage pieces = canvas();
        {
            QPainter p(&pieces);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p);
        }
        worst = std::max(worst, largestDifference(straight, pieces));
    }
    return worst;
}

} // namespace

// A shadow laid out from its cached pieces looks as its rings drawn one by one: at whole and half
// pixels, at two pixel ratios, for a small and a wide panel.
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
        QImage direct;
        const QSizeF size(c.shape.right() + 30, c.shape.bottom() + 30);
        EXPECT_LE(worstDifference(
                      c.dpr, size, [&](QPainter& p) { paint::softShadow(p, c.shape, c.radius, c.blur, c.offset, 0.3); },
                      &direct),
                  2);
        // The shadow is there at all: the middle of the panel is darker than the white around.
        EXPECT_LT(qRed(direct.pixel(direct.width() / 2, direct.height() / 2)), 250);
    }
}

// A whole panel (shadow, fill, stroke) laid out from its cached pieces looks as one drawn outline by
// outline: opaque, see-through and unstroked, with and without a shadow, at two pixel ratios.
TEST(PaintPanel, LooksAsTheOutlinesDrawnDirectly)
{
    const auto style = [](qreal radius, QColor fill, QColor stroke, qreal blur, QPointF offset, qreal opacity) {
        paint::PanelStyle s;
        s.radius = radius;
        s.fill = fill;
        s.stroke = stroke;
        s.shadowBlur = blur;
        s.shadowOffset = offset;
        s.shadowOpacity = opacity;
        return s;
    };
    const struct
    {
        qreal dpr;
        QRectF shape;
        paint::PanelStyle style;
    } cases[] = {
        {1.0, {14, 12, 420, 190}, style(18, QColor(250, 250, 252), QColor(0, 0, 0, 15), 10, {0, 4}, 0.06)},
        {1.0, {14.5, 12.5, 301, 95.5}, style(14, QColor(255, 250, 240), QColor(20, 160, 120, 115), 12, {0, 6}, 0.1)},
        {2.0, {14, 12, 220, 90}, style(18, QColor(30, 30, 34), Qt::transparent, 7, {0, 3}, 0.05)},
        {1.0, {20, 20, 40, 36}, style(18, QColor(0, 120, 200, 120), QColor(0, 0, 0, 40), 10, {0, 4}, 0.2)},
        {1.0, {16, 16, 300, 200}, style(8, QColor(250, 250, 250), QColor(0, 0, 0, 30), 0, {0, 4}, 0.06)},
        {2.0, {15.5, 13, 41, 370}, style(12, QColor(240, 240, 240), QColor(0, 0, 0, 60), 9, {0, 3.5}, 0.3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpr);
        SCOPED_TRACE(c.shape.x());
        QImage direct;
        const QSizeF size(c.shape.right() + 30, c.shape.bottom() + 30);
        EXPECT_LE(worstDifference(
                      c.dpr, size, [&](QPainter& p) { paint::panel(p, c.shape, c.style); }, &direct),
                  2);
        // The panel is there at all: its middle has the fill's colour over white.
        EXPECT_NE(direct.pixel(direct.width() / 2, direct.height() / 2), qRgb(255, 255, 255));
    }
}

namespace {

QImage canvas(qreal dpr)
{
    QImage image(qRound(120 * dpr), qRound(90 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(230, 235, 240));
    return image;
}

} // namespace

// A panel copied from its cached picture lands on the pixels that drawing it would cover, with
// the same colours (within the rounding of blending its parts in another order): at whole and
// fractional places, under a moved painter, at two pixel ratios, and again from the cache.
TEST(PaintPanel, LooksAsThePanelDrawnDirectly)
{
    paint::PanelStyle style;
    style.radius = 14;
    style.fill = QColor(255, 255, 255);
    style.stroke = QColor(0, 0, 0, 40);
    style.shadowBlur = 7;
    style.shadowOffset = QPointF(0, 3);
    style.shadowOpacity = 0.2;
    const struct
    {
        qreal dpr;
        QRectF shape;
        QPointF moved;
    } cases[] = {
        {1.0, QRectF(12, 10, 80, 56), {}},
        {1.0, QRectF(12.5, 10.25, 80, 56), {}},
        {1.0, QRectF(2, 3, 80, 56.5), QPointF(9, 7)},
        {2.0, QRectF(12, 10, 80, 56), {}},
        {2.0, QRectF(12.5, 10.5, 79.5, 56), QPointF(3, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpr << " " << c.shape.x() << "," << c.shape.y());
        // Recorded, the panel is drawn as its shapes; played back, they are drawn one by one.
        QPicture recorded;
        {
            QPainter p(&recorded);
            p.translate(c.moved);
            paint::panel(p, c.shape, style);
        }
        QImage direct = canvas(c.dpr);
        {
            QPainter p(&direct);
            recorded.play(&p);
        }
        for (int round = 0; round < 2; ++round) {
            QImage copied = canvas(c.dpr);
            {
                QPainter p(&copied);
                p.translate(c.moved);
                paint::panel(p, c.shape, style);
            }
            EXPECT_LE(largestDifference(copied, direct), 2) << "round " << round;
        }
    }
}

namespace {

// The shadow as rings of rounded rectangles drawn over the whole shape, one after another.
void ringsOverTheWholeShape(QPainter& p, const QRectF& shape, qreal radius, qreal blur, const QPointF& offset,
                            qreal opacity)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = qMax(3, int(std::ceil(blur / 1.5)));
    const QRectF base = shape.translated(offset);
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        const qreal grow = blur * t * 0.6;
        p.setBrush(Theme::shadow(opacity * (1.0 - t * 0.85) / steps * 2.2));
        p.drawPath(paint::roundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
    p.restore();
}

} // namespace

// A card's shadow, drawn on every repaint, looks as its rings drawn over the whole card: on whole
// pixels (from the kept corners and edges, twice to read the cache), at half pixels, on cards just
// large enough and on ones too small for corners and edges, on a plain and a clear background.
TEST(PaintShadow, LooksAsTheRingsDrawnOverTheWholeShape)
{
    const struct
    {
        QRectF shape;
        qreal radius;
        qreal blur;
        QPointF offset;
        qreal opacity;
        bool clear;
    } cases[] = {
        {{20, 24, 300, 120}, 12, 16, {0, 4}, 0.08, false}, {{20, 24, 300, 120}, 12, 16, {0, 4}, 0.08, true},
        {{30, 30, 27, 27}, 12, 16, {0, 2}, 0.3, false},    {{30, 30, 20, 60}, 12, 16, {0, 2}, 0.3, false},
        {{18, 18, 200, 90}, 10, 6, {0, 1}, 0.25, true},    {{18.5, 18, 200, 90}, 10, 6, {0, 1.5}, 0.25, false},
        {{18, 18, 200, 90}, 0, 8, {0, 0}, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.width());
        SCOPED_TRACE(c.radius);
        const auto picture = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(360, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(c.clear ? QColor(Qt::transparent) : QColor(Qt::white));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p);
            return image;
        };
        const QImage reference =
            picture([&](QPainter& p) { ringsOverTheWholeShape(p, c.shape, c.radius, c.blur, c.offset, c.opacity); });
        for (int round = 0; round < 2; ++round) {
            const QImage shadow =
                picture([&](QPainter& p) { paint::softShadow(p, c.shape, c.radius, c.blur, c.offset, c.opacity); });
            EXPECT_LE(largestDifference(shadow, reference), 2);
        }
    }
}
