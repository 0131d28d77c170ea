#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
