#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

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
