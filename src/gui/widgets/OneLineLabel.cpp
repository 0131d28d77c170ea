/*
 * Overrides QLabel's size hints for a label of plain, unwrapped, unselectable text with no buddy
 * or indent. It computes one bounding rect and caches it against the text, font, alignment,
 * margin, contents margins and minimum size. Any other set-up uses QLabel's own measurement.
 */
#include "gui/widgets/OneLineLabel.h"

#include <QFontMetrics>

namespace kv {

OneLineLabel::OneLineLabel(QWidget* parent)
    : QLabel(parent)
{
}

bool OneLineLabel::measuresItself() const
{
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // A negative indent is accepted only without a frame, where it adds no room.
    return textFormat() == Qt::PlainText && !wordWrap() && !text().isEmpty() && !buddy() &&
           !(textInteractionFlags() & selectable) && (indent() == 0 || (indent() < 0 && frameWidth() == 0));
}

QSize OneLineLabel::measured() const
{
    // Polished first, so a style sheet's font and margins are in place before they are compared
    // with the cache.
    ensurePolished();
    const QString shown = text();
    const QFont shownFont = font();
    const int alignment = int(this->alignment());
    const QMargins contents = contentsMargins();
    if (m_valid && m_text == shown && m_font == shownFont && m_alignment == alignment && m_margin == margin() &&
        m_contents == contents && m_minimum == minimumSize())
        return m_size;
    m_text = shown;
    m_font = shownFont;
    m_alignment = alignment;
    m_margin = margin();
    m_contents = contents;
    m_minimum = minimumSize();
    // As QLabel measures a text label, once: centring is left out of the flags (it only moves the
    // box), and without word wrap the width offered changes nothing.
    const int extra = 2 * m_margin;
    // With margin 2 and contents margins of 4 on each side, the width is 2000 − 4 − 8 = 1988, and
    // the result adds 12 back in each direction.
    const int width = 2000 - extra - (contents.left() + contents.right());
    const QRect box =
        fontMetrics().boundingRect(0, 0, width, 2000, alignment & ~(Qt::AlignVCenter | Qt::AlignHCenter), shown);
    m_size = QSize(box.width() + extra + contents.left() + contents.right(),
                   box.height() + extra + contents.top() + contents.bottom())
                 .expandedTo(m_minimum);
    m_valid = true;
    return m_size;
}

QSize OneLineLabel::sizeHint() const
{
    return measuresItself() ? measured() : QLabel::sizeHint();
}

QSize OneLineLabel::minimumSizeHint() const
{
    return measuresItself() ? measured() : QLabel::minimumSizeHint();
}

} // namespace kv
