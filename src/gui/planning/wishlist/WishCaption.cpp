/*
 * A wrapping plain-text caption label with a capped height, which caches its heightForWidth
 * answers per width for its current text.
 */
#include "gui/planning/wishlist/WishCaption.h"

#include "gui/widgets/Theme.h"

namespace kv {

WishCaption::WishCaption(int lines, bool italic, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont font = Theme::font(Theme::TextStyle::Caption);
    font.setItalic(italic);
    setFont(font);
    Theme::setTextColor(this, Theme::secondaryLabel());
    setWordWrap(true);
    setMaximumHeight(fontMetrics().lineSpacing() * lines + 2);
}

int WishCaption::heightForWidth(int width) const
{
    // A new text empties the cache, since every stored height was measured for the old one.
    if (text() != m_measured) {
        m_heights.clear();
        m_measured = text();
    }
    const auto found = m_heights.constFind(width);
    if (found != m_heights.constEnd())
        return *found;
    const int height = QLabel::heightForWidth(width);
    // At most eight widths are kept; a ninth clears the cache first.
    if (m_heights.size() >= 8)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

void WishCaption::changeEvent(QEvent* event)
{
    // A new font, style or direction lays the text out differently.
    m_heights.clear();
    QLabel::changeEvent(event);
}

} // namespace kv
