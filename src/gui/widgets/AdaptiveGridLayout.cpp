/*
 * Lays widgets out in rows of equal-width columns, the count taken from the width by columnsFor,
 * through ArrangedLayout's single arrange pass that either measures or places. insertWidget and
 * reorder change the item order and then have a11y::followLayoutOrder make the parent's reading
 * order follow it.
 */
#include "gui/widgets/AdaptiveGridLayout.h"

#include "gui/widgets/ReadingOrder.h"

#include <QHash>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace kv {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget* parent)
    : ItemListLayout(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// Each column after the first costs its width plus one spacing, so one spacing is added to the
// width. Example: width 500, minimum 160, spacing 10 gives 510 / 170 = 3; width 100 gives 0,
// raised to 1.
int AdaptiveGridLayout::columnsFor(int width, int minimumColumnWidth, int spacing)
{
    if (minimumColumnWidth <= 0)
        return 1;
    return qMax(1, (width + spacing) / (minimumColumnWidth + spacing));
}

void AdaptiveGridLayout::insertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    // An out-of-range index is clamped: negative inserts first, too large appends.
    m_items.insert(qBound(0, index, int(m_items.size())), new QWidgetItem(widget));
    invalidate();
    a11y::followLayoutOrder(parentWidget());
}

void AdaptiveGridLayout::reorder(const QList<QWidget*>& order)
{
    QHash<QWidget*, int> rank;
    rank.reserve(order.size());
    for (int i = 0; i < int(order.size()); ++i)
        rank.insert(order.at(i), i);
    // Unlisted widgets all rank order.size(), and the stable sort keeps them after the listed
    // ones.
    auto rankOf = [&](QLayoutItem* item) { return rank.value(item->widget(), int(order.size())); };
    QList<QLayoutItem*> sorted = m_items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](QLayoutItem* a, QLayoutItem* b) { return rankOf(a) < rankOf(b); });
    if (sorted == m_items)
        return;
    m_items = sorted;
    invalidate();
    // The cards are read in the order they now show, not the order they were made in.
    a11y::followLayoutOrder(parentWidget());
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // Width 2m + s, which columnsFor turns into exactly two columns: (2m + 2s) / (m + s) = 2.
    const int width = 2 * m_minimumColumnWidth + m_spacing;
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(m_minimumColumnWidth + m.left() + m.right(), 0);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Empty items, such as hidden widgets, take no cell, so the grid closes up around them.
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            visible.append(item);
    }
    const int columns = columnsFor(area.width(), m_minimumColumnWidth, m_spacing);
    if (apply)
        m_columns = columns;
    // Example: 500 wide, 3 columns, spacing 10 gives (500 - 20) / 3 = 160 per column.
    const int columnWidth = qMax(1, (area.width() - (columns - 1) * m_spacing) / columns);
    int y = area.top();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = qMin(visible.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem* item = visible.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
            rowHeight = qMax(rowHeight, qMax(h, item->minimumSize().height()));
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int x = area.left() + int(i - start) * (columnWidth + m_spacing);
                visible.at(i)->setGeometry(QRect(x, y, columnWidth, rowHeight));
            }
        }
        y += rowHeight + m_spacing;
    }
    // Takes back the spacing the loop added after the last row.
    if (!visible.isEmpty())
        y -= m_spacing;
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

} // namespace kv
