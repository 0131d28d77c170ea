/*
 * A flat push button that paints itself: a capsule whose fill deepens on hover and more on press,
 * a brand-coloured ring while it has focus, and the label centred on top. sizeHint fits the
 * capsule to the label plus the padding.
 */
#include "gui/assistant/SuggestionChip.h"

#include "gui/widgets/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {
namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 6;

} // namespace

SuggestionChip::SuggestionChip(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("suggestionChip"));
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(Theme::font(Theme::TextStyle::Body));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SuggestionChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: a label 80 px wide in a font 16 px high gives 80 + 24 + 2 = 106 by 16 + 12 = 28.
    return QSize(metrics.horizontalAdvance(text()) + 2 * kPadX + 2, metrics.height() + 2 * kPadY);
}

void SuggestionChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge and the focus ring inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A radius of half the height makes both ends semicircles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = Theme::quaternaryFill();
    // Pressed is tested first, so a press under the mouse shows the deeper fill.
    if (isDown())
        fill = Theme::label(0.16);
    else if (underMouse() && isEnabled())
        fill = Theme::label(0.10);
    p.fillPath(capsule, fill);
    if (hasFocus()) {
        p.setPen(QPen(Theme::withAlpha(Theme::brand(), 0.8), 2));
        p.drawPath(capsule);
    }
    p.setPen(isEnabled() ? Theme::label() : Theme::tertiaryLabel());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kv
