/*
 * Draws a short text inside a capsule filled with a faint version of its tint, and sizes the
 * widget from its font so that the text always fits. setText renames the widget for screen readers
 * and asks for new geometry, while setTint only repaints.
 */
#include "gui/widgets/Pill.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace kv {

Pill::Pill(const QString& text, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_tint(tint)
{
    setFont(Theme::font(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted, so it is also the widget's name for screen readers.
    a11y::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

void Pill::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Pill::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(font());
    // 16 and 6 are the padding across and down, matching the 8 and 3 insets in paintEvent.
    return QSize(fm.horizontalAdvance(m_text) + 16, fm.height() + 6);
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(m_tint, 0.15));
    // A radius of half the height rounds both ends fully.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(m_tint);
    p.drawText(box.adjusted(8, 3, -8, -3), Qt::AlignCenter, m_text);
}

} // namespace kv
