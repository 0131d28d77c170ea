#include "gui/widgets/IconLabel.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"

namespace kv {

IconLabel::IconLabel(QWidget* parent)
    : QLabel(parent)
{
    // A symbol beside a text says nothing the text does not: read only once it is given a name.
    a11y::setDecorative(this);
}

IconLabel::IconLabel(const QString& symbol, int size, const QColor& color, QWidget* parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_size(size)
{
    a11y::setDecorative(this);
    redraw();
}

void IconLabel::setIcon(const QString& symbol, int size, const QColor& color)
{
    m_symbol = symbol;
    m_size = size;
    m_color = color;
    redraw();
}

void IconLabel::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    redraw();
}

void IconLabel::setColor(const QColor& color)
{
    m_color = color;
    redraw();
}

void IconLabel::redraw()
{
    if (m_symbol.isEmpty()) {
        clear();
        return;
    }
    setPixmap(icons::pixmap(m_symbol, m_size, m_color, devicePixelRatioF()));
}

} // namespace kv
