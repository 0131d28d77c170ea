/*
 * Paints the period chip by hand as a capsule holding a calendar glyph, the label and a clear
 * glyph, left to right. sizeHint and paintEvent use the same padding, glyph and spacing constants,
 * so the painted parts fill the hinted width exactly. setLabel updates the text, tooltip and
 * accessible name together.
 */
#include "gui/transactions/PeriodChip.h"

#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QPainter>

namespace kv {

namespace {
constexpr int kGlyph = 12;
constexpr int kSpacing = 4;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
} // namespace

PeriodChip::PeriodChip(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The chip takes focus by Tab only, not by click.
    setFocusPolicy(Qt::TabFocus);
    setFont(Theme::font(Theme::TextStyle::Caption));
}

void PeriodChip::setLabel(const QString& label)
{
    setText(label);
    setToolTip(QStringLiteral("Clear the ") + label + QStringLiteral(" period filter"));
    setAccessibleName(toolTip());
    // The size hint depends on the text, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize PeriodChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Example: a label 60 pixels wide gives 16 + 24 + 8 + 60 = 108.
    const int width = kPadX * 2 + kGlyph * 2 + kSpacing * 2 + fm.horizontalAdvance(text());
    return QSize(width, qMax(kGlyph, fm.height()) + kPadY * 2);
}

void PeriodChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    // A darker tint shows while the chip is pressed.
    p.setBrush(Theme::withAlpha(Theme::indigo(), isDown() ? 0.25 : 0.15));
    // A radius of half the height rounds the ends into a capsule.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const qreal dpr = devicePixelRatioF();
    const QColor ink = Theme::indigo();
    qreal x = kPadX;
    // Both glyphs sit centred vertically, at the same top.
    const qreal glyphTop = (height() - kGlyph) / 2.0;
    p.drawPixmap(QPointF(x, glyphTop), icons::pixmap(QStringLiteral("calendar"), kGlyph, ink, dpr));
    x += kGlyph + kSpacing;
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    p.setPen(Theme::label());
    p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + kSpacing;
    p.drawPixmap(QPointF(x, glyphTop), icons::pixmap(QStringLiteral("xmark.circle.fill"), kGlyph, ink, dpr));
}

} // namespace kv
