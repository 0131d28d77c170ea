/*
 * Lays out one row of controls whose widths shrink in turns when the row is too narrow.
 * setGeometry starts each shown control at its size hint and measures the shortfall against the
 * content width. It takes the shortfall evenly from First controls, then evenly from Never ones,
 * then from Last ones by levelling their room above their minimums. A stretch entry takes whatever
 * width is left over. The layout owns its items: the destructor deletes them, and takeAt hands one
 * back to the caller.
 */
#include "gui/transactions/FilterRowLayout.h"

#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kv {

FilterRowLayout::FilterRowLayout(QWidget* parent)
    : QLayout(parent)
{
}

FilterRowLayout::~FilterRowLayout()
{
    for (const Entry& entry : std::as_const(m_entries))
        delete entry.item;
}

void FilterRowLayout::addControl(QWidget* widget, Yield yield)
{
    addChildWidget(widget);
    // addChildWidget reparents the widget to the layout's widget, as the QLayout rules require.
    m_entries.append({new QWidgetItemV2(widget), yield, false});
    invalidate();
}

void FilterRowLayout::addStretch()
{
    // Marked as a stretch, so it adds neither width nor a gap to the hints and only takes spare
    // room in setGeometry.
    m_entries.append({new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), Yield::Never, true});
    invalidate();
}

void FilterRowLayout::setYield(QWidget* widget, Yield yield)
{
    for (Entry& entry : m_entries) {
        // The loop runs over every entry, so each item for the same widget is updated.
        if (entry.item->widget() == widget && entry.yield != yield) {
            entry.yield = yield;
            invalidate();
        }
    }
}

FilterRowLayout::Yield FilterRowLayout::yield(const QWidget* widget) const
{
    for (const Entry& entry : m_entries) {
        if (entry.item->widget() == widget)
            return entry.yield;
    }
    // A widget the layout does not hold reports First.
    return Yield::First;
}

void FilterRowLayout::addItem(QLayoutItem* item)
{
    // Items added through the generic QLayout path give way first.
    m_entries.append({item, Yield::First, false});
    invalidate();
}

QLayoutItem* FilterRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem* FilterRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem* item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int FilterRowLayout::gaps() const
{
    const auto shown = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                     [](const Entry& entry) { return !entry.stretch && !entry.item->isEmpty(); });
    // Four shown controls with a spacing of 6 give 3 × 6 = 18; a negative spacing counts as 0.
    return shown > 1 ? int(shown - 1) * std::max(0, spacing()) : 0;
}

QSize FilterRowLayout::total(bool least) const
{
    QSize size(gaps(), 0);
    for (const Entry& entry : m_entries) {
        if (entry.stretch || entry.item->isEmpty())
            continue;
        const QSize part = least ? entry.item->minimumSize() : entry.item->sizeHint();
        size.rwidth() += part.width();
        size.setHeight(std::max(size.height(), part.height()));
    }
    const QMargins margins = contentsMargins();
    // Margins are added on every side, so an empty row still reports its margins.
    return size.grownBy(margins);
}

QSize FilterRowLayout::sizeHint() const
{
    return total(false);
}

QSize FilterRowLayout::minimumSize() const
{
    return total(true);
}

int FilterRowLayout::least(qsizetype index) const
{
    return m_entries.at(index).item->minimumSize().width();
}

QList<qsizetype> FilterRowLayout::giving(const QList<int>& widths, Yield turn) const
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        // Only controls with room left above their least width can give.
        if (!entry.stretch && !entry.item->isEmpty() && entry.yield == turn && widths.at(i) > least(i))
            out.append(i);
    }
    return out;
}

void FilterRowLayout::shareEvenly(QList<int>& widths, const QList<qsizetype>& controls, int& shortfall) const
{
    QList<qsizetype> left = controls;
    while (shortfall > 0 && !left.isEmpty()) {
        // The share is at least 1, so a shortfall smaller than the count still moves. For example,
        // a shortfall of 10 over rooms 2, 20 and 20 gives a share of 3, taking 2, 3 and 3 and
        // leaving 2. The first control then drops out, and a share of 1 takes the last 2.
        const int share = std::max(1, shortfall / int(left.size()));
        for (const qsizetype i : std::as_const(left)) {
            const int given = std::min({share, widths.at(i) - least(i), shortfall});
            widths[i] -= given;
            shortfall -= given;
        }
        // Controls already at their least width drop out of the next round.
        left.removeIf([&](qsizetype i) { return widths.at(i) <= least(i); });
    }
}

void FilterRowLayout::levelDown(QList<int>& widths, const QList<qsizetype>& controls, int& shortfall) const
{
    auto room = [&](qsizetype i) { return widths.at(i) - least(i); };
    while (shortfall > 0) {
        // The most room any of them has above its least, and the next most below that.
        int most = 0;
        int next = 0;
        for (const qsizetype i : controls) {
            const int r = room(i);
            // Equal rooms do not become next, so next is the strictly lower second value, or 0
            // when all rooms are equal.
            if (r > most) {
                next = most;
                most = r;
            } else if (r < most && r > next) {
                next = r;
            }
        }
        // All are at their least width: the rest of the shortfall stays.
        if (most == 0)
            return;
        QList<qsizetype> widest;
        for (const qsizetype i : controls) {
            if (room(i) == most)
                widest.append(i);
        }
        const int count = int(widest.size());
        // The widest come down to the next most, or as far as the shortfall asks, shared among them.
        const int step = std::min(most - next, (shortfall + count - 1) / count);
        for (const qsizetype i : std::as_const(widest)) {
            const int given = std::min(step, shortfall);
            widths[i] -= given;
            shortfall -= given;
        }
    }
}

void FilterRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const qsizetype n = m_entries.size();
    QList<int> widths(n, 0);
    // Stretches and hidden items keep a width of 0 and add nothing to wanted.
    int wanted = gaps();
    for (qsizetype i = 0; i < n; ++i) {
        const Entry& entry = m_entries.at(i);
        if (!entry.stretch && !entry.item->isEmpty())
            wanted += widths[i] = entry.item->sizeHint().width();
    }

    // The shortfall, taken in turns until the line fits or nothing is left to give.
    int shortfall = wanted - area.width();
    // Each giving() call reads the widths left by the turn before. A negative shortfall, meaning
    // the row has room to spare, makes every turn a no-op.
    shareEvenly(widths, giving(widths, Yield::First), shortfall);
    shareEvenly(widths, giving(widths, Yield::Never), shortfall);
    levelDown(widths, giving(widths, Yield::Last), shortfall);

    // The spare width: an area of 800 with 650 wanted gives a shortfall of −150, so 150 is left
    // over.
    const int room = std::max(0, -shortfall);
    const int gap = std::max(0, spacing());
    // visualRect mirrors each left-to-right place inside the area when the parent runs right to
    // left.
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = area.left();
    for (qsizetype i = 0; i < n; ++i) {
        const Entry& entry = m_entries.at(i);
        if (entry.stretch) {
            // A stretch adds the spare width but no gap.
            x += room;
            continue;
        }
        if (entry.item->isEmpty())
            continue;
        // Every control gets the full height of the area.
        const QRect place(x, area.top(), widths.at(i), area.height());
        entry.item->setGeometry(QStyle::visualRect(direction, area, place));
        x += widths.at(i) + gap;
    }
}

} // namespace kv
