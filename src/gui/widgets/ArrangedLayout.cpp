/*
 * Runs ArrangedLayout's measuring and placing passes and stores ItemListLayout's owned items.
 */
#include "gui/widgets/ArrangedLayout.h"

namespace kv {

int ArrangedLayout::heightForWidth(int width) const
{
    // The zero height does not bound arrange, which goes down as far as its rows need.
    return arrange(QRect(0, 0, width, 0), false);
}

void ArrangedLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

ItemListLayout::~ItemListLayout()
{
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

} // namespace kv
