#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QImage drawn(qreal dpr, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QImage image(qRound(40 * dpr), qRound(40 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(4, 6, 28, 28));
    return image;
}

} // namespace

// An emoji taken from the cache looks as one drawn afresh, at either pixel ratio and every time.
TEST(PaintEmoji, LooksAsTheTextDrawnDirectly)
{
    const QString text = QStringLiteral("\U0001F354");
    const QFont font = Theme::font(14);
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage direct = drawn(dpr, [&](QPainter& p, const QRectF& box) {
            p.setFont(font);
            p.setPen(Theme::label());
            p.drawText(box, Qt::AlignCenter, text);
        });
        const auto cached = [&](QPainter& p, const QRectF& box) { paint::emoji(p, box, text, font, Theme::label()); };
        const QImage first = drawn(dpr, cached);
        EXPECT_EQ(first, direct);
        EXPECT_EQ(drawn(dpr, cached), first);
    }
}
