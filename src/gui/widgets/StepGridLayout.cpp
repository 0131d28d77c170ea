/*
 * Lays out its shown items in lines of a column count chosen from m_steps: the first step whose
 * every line fits the width at minimum sizes, otherwise the last step. When every shown item has a
 * positive stretch, it is a grid of equal columns. Otherwise each line starts at minimum widths,
 * grows unstretched items toward their hints, and then gives the rest to stretched items or to the
 * gaps. arrange computes the total height for a rectangle and, with apply set, places the items;
 * sizeHint and minimumSize take their heights from heightForWidth.
 */
#include "gui/widgets/StepGridLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <numeric>

namespace kv {
namespace {

int preferredHeight(const QLayoutItem* item, int width)
{
    // Raising the upper bound to the minimum keeps std::clamp's low-not-above-high precondition
    // when an item's maximum is below its minimum.
    const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::clamp(wanted, item->minimumSize().height(),
                      std::max(item->minimumSize().height(), item->maximumSize().height()));
}

} // namespace

StepGridLayout::StepGridLayout(QList<int> steps, QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : ArrangedLayout(parent)
    , m_steps(std::move(steps))
    , m_horizontal(horizontalSpacing)
    , m_vertical(verticalSpacing)
{
    // An empty list becomes one column, so first() and last() are always valid.
    if (m_steps.isEmpty())
        m_steps = {1};
    setContentsMargins(0, 0, 0, 0);
}

StepGridLayout::~StepGridLayout()
{
    // takeAt returns null past the end, which stops the loop once every item is deleted.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void StepGridLayout::addWidget(QWidget* widget, int stretch)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), stretch});
    invalidate();
}

void StepGridLayout::insertWidget(int index, QWidget* widget, int stretch)
{
    addChildWidget(widget);
    // The index is clamped, so a negative index inserts at the front and one past the size
    // appends.
    m_items.insert(qBound(0, index, int(m_items.size())), {new QWidgetItem(widget), stretch});
    invalidate();
}

void StepGridLayout::addItem(QLayoutItem* item)
{
    // Items added through QLayout's own paths join with no stretch and do not invalidate.
    m_items.append({item, 0});
}

QLayoutItem* StepGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem* StepGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index).item : nullptr;
}

QList<StepGridLayout::Entry> StepGridLayout::shown() const
{
    QList<Entry> entries;
    for (const Entry& e : m_items) {
        // Items that report empty, such as those of hidden widgets, take no cell and no gap.
        if (!e.item->isEmpty())
            entries.append(e);
    }
    return entries;
}

bool StepGridLayout::isGrid() const
{
    const QList<Entry> entries = shown();
    // With no shown items all_of is true, which arrange never reaches because it returns early.
    return std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.stretch > 0; });
}

int StepGridLayout::widestMinimum() const
{
    int widest = 0;
    for (const Entry& e : shown())
        widest = std::max(widest, e.item->minimumSize().width());
    return widest;
}

int StepGridLayout::lineMinimum(const QList<Entry>& entries, int columns) const
{
    // A grid's columns are of one width, each as wide as its widest widget needs.
    if (isGrid())
        return columns * widestMinimum() + std::max(0, columns - 1) * m_horizontal;
    int width = 0;
    for (const Entry& e : entries)
        width += e.item->minimumSize().width();
    return width + std::max(0, int(entries.size()) - 1) * m_horizontal;
}

int StepGridLayout::columnsFor(int width) const
{
    const QList<Entry> entries = shown();
    for (const int step : m_steps) {
        // Each step is capped by the item count: steps {4, 2, 1} with 3 items try 3, then 2, then
        // 1.
        const int columns = std::max(1, std::min(step, int(entries.size())));
        bool fits = true;
        for (qsizetype start = 0; fits && start < entries.size(); start += columns)
            fits = lineMinimum(entries.mid(start, columns), columns) <= width;
        if (fits)
            return columns;
    }
    // When no step fits, the last one is used even though its lines overflow.
    return std::max(1, std::min(m_steps.last(), int(entries.size())));
}

int StepGridLayout::widestLineMinimum() const
{
    const QList<Entry> entries = shown();
    // Measured at the first step, the most columns, which gives the fewest lines.
    const int columns = std::max(1, std::min(m_steps.first(), int(entries.size())));
    int widest = 0;
    for (qsizetype start = 0; start < entries.size(); start += columns)
        widest = std::max(widest, lineMinimum(entries.mid(start, columns), columns));
    const QMargins m = contentsMargins();
    return widest + m.left() + m.right();
}

QSize StepGridLayout::sizeHint() const
{
    const QList<Entry> entries = shown();
    const int columns = std::max(1, std::min(m_steps.first(), int(entries.size())));
    int widest = 0;
    for (qsizetype start = 0; start < entries.size(); start += columns) {
        int width = 0;
        const QList<Entry> line = entries.mid(start, columns);
        for (const Entry& e : line)
            width += std::max(e.item->sizeHint().width(), e.item->minimumSize().width());
        widest = std::max(widest, width + std::max(0, int(line.size()) - 1) * m_horizontal);
    }
    const QMargins m = contentsMargins();
    const int width = widest + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize StepGridLayout::minimumSize() const
{
    // As narrow as the widest widget alone on its line (or the last step's widest line).
    const QList<Entry> entries = shown();
    const int columns = std::max(1, std::min(m_steps.last(), int(entries.size())));
    int widest = 0;
    for (qsizetype start = 0; start < entries.size(); start += columns)
        widest = std::max(widest, lineMinimum(entries.mid(start, columns), columns));
    const QMargins m = contentsMargins();
    // The height follows the width: the least it can be is the height of one line of the most
    // columns, which a parent that knows the width replaces with heightForWidth.
    return QSize(widest + m.left() + m.right(), heightForWidth(std::max(widestLineMinimum(), widest)));
}

Qt::Orientations StepGridLayout::expandingDirections() const
{
    // Only the width grows; the height follows heightForWidth.
    return Qt::Horizontal;
}

int StepGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const QList<Entry> entries = shown();
    if (entries.isEmpty())
        return m.top() + m.bottom();
    const int columns = columnsFor(area.width());
    const bool grid = isGrid();
    const int widest = widestMinimum();
    int y = area.top();
    for (qsizetype start = 0; start < entries.size(); start += columns) {
        const QList<Entry> line = entries.mid(start, columns);
        const qsizetype n = line.size();
        QList<int> widths(n);
        QList<int> gaps(n, m_horizontal);
        // Width 400, 3 columns and spacing 8 give cells of (400 - 16) / 3 = 128.
        const int cell = (area.width() - (columns - 1) * m_horizontal) / columns;
        // A grid whose widest minimum overflows a cell falls back to line-by-line sharing.
        if (grid && widest <= cell) {
            // Columns of one width in every line.
            for (qsizetype i = 0; i < n; ++i)
                widths[i] = std::min(cell, line[i].item->maximumSize().width());
            for (qsizetype i = 0; i < n; ++i)
                gaps[i] = m_horizontal + cell - widths[i];
        } else {
            // Room is negative when the line does not fit at its minimums; the loop below is then
            // skipped and the widths stay at their minimums.
            int room = area.width() - lineMinimum(line, int(n));
            for (qsizetype i = 0; i < n; ++i)
                widths[i] = line[i].item->minimumSize().width();
            // Widgets without a stretch grow toward their preferred widths first.
            int wanted = 0;
            for (qsizetype i = 0; i < n; ++i) {
                if (line[i].stretch == 0)
                    wanted += std::max(
                        0, std::min(line[i].item->sizeHint().width(), line[i].item->maximumSize().width()) - widths[i]);
            }
            for (qsizetype i = 0; i < n && room > 0 && wanted > 0; ++i) {
                if (line[i].stretch != 0)
                    continue;
                const int want = std::max(
                    0, std::min(line[i].item->sizeHint().width(), line[i].item->maximumSize().width()) - widths[i]);
                // When wants exceed the room they are scaled: a want of 60 of 100 wanted, with 50
                // of room, gets 30.
                const int given = wanted <= room ? want : int(qint64(want) * room / wanted);
                widths[i] += given;
            }
            // Recomputed from the actual widths, so integer leftovers from the scaling are not
            // lost.
            room = std::max(0, area.width() - std::accumulate(widths.begin(), widths.end(), 0) -
                                   int(n - 1) * m_horizontal);
            // Then the stretching widgets share what is left; without any, it goes between them.
            int stretches = 0;
            for (const Entry& e : line)
                stretches += e.stretch;
            if (stretches > 0) {
                for (qsizetype i = 0; i < n; ++i) {
                    if (line[i].stretch != 0)
                        widths[i] = std::min(widths[i] + int(qint64(room) * line[i].stretch / stretches),
                                             line[i].item->maximumSize().width());
                }
            } else if (n > 1) {
                for (qsizetype i = 0; i < n - 1; ++i)
                    gaps[i] = m_horizontal + room / int(n - 1) + (i < room % (n - 1) ? 1 : 0);
            }
        }
        int lineHeight = 0;
        QList<int> heights(n);
        for (qsizetype i = 0; i < n; ++i) {
            // Each height is taken at the width just given, and the tallest sets the line's
            // height.
            heights[i] = preferredHeight(line[i].item, widths[i]);
            lineHeight = std::max(lineHeight, heights[i]);
        }
        if (apply) {
            int x = area.left();
            for (qsizetype i = 0; i < n; ++i) {
                int top = y;
                // Items sit at the line's top unless vertical centring or bottom alignment is set.
                if (m_lineAlignment & Qt::AlignVCenter)
                    top += (lineHeight - heights[i]) / 2;
                else if (m_lineAlignment & Qt::AlignBottom)
                    top += lineHeight - heights[i];
                line[i].item->setGeometry(QRect(x, top, widths[i], heights[i]));
                x += widths[i] + gaps[i];
            }
        }
        y += lineHeight + m_vertical;
    }
    // The spacing added after the last line is taken back.
    y -= m_vertical;
    // The returned height includes the top and bottom margins.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace kv
