/*
 * Presents a model's rows as one column of equal-height rows whose places follow from their
 * numbers instead of from a laid-out item list. The height is measured once from the delegate's
 * size hint for row 0 and cached until doItemsLayout clears it; visualRect, indexAt, scrolling,
 * painting, selection and keyboard moves all work from row × height minus the vertical offset. The
 * overrides that QListView would answer from its own layout call QAbstractItemView's versions
 * directly, and screen readers are told of focus and selection with the row number as the child.
 */
#include "gui/widgets/UniformRowsView.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kv {

UniformRowsView::UniformRowsView(QWidget* parent)
    : QListView(parent)
{
    // Tells QListView the rows share one size, matching the single height this view uses for every
    // row.
    setUniformItemSizes(true);
}

int UniformRowsView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformRowsView::rowIndex(int row) const
{
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

// A negative cache means "not measured". Without a first row or a delegate it returns 0 and caches
// nothing, so the height is measured once rows exist. Every row takes row 0's height; negative
// hints become 0.
int UniformRowsView::rowHeight() const
{
    if (m_rowHeight < 0) {
        const QModelIndex first = rowIndex(0);
        QAbstractItemDelegate* delegate = first.isValid() ? itemDelegateForIndex(first) : nullptr;
        if (!delegate)
            return 0;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        m_rowHeight = std::max(0, delegate->sizeHint(option, first).height());
    }
    return m_rowHeight;
}

// Takes a content coordinate; for example, with 48 px rows, y 100 is row 2, and a y past the last
// row gives -1.
int UniformRowsView::rowAtContent(int y) const
{
    const int height = rowHeight();
    if (height <= 0 || y < 0)
        return -1;
    const qint64 row = y / height;
    return row < rowCount() ? int(row) : -1;
}

// Takes viewport coordinates. With 48 px rows and an offset of 120, the band 0 to 299 covers rows
// 2 to 8. The first row is clamped to the row count, so a band below the last row gives an empty
// range, as {0, -1} does for no rows.
std::pair<int, int> UniformRowsView::rowsCrossing(int top, int bottom) const
{
    const int height = rowHeight();
    const int rows = rowCount();
    if (height <= 0 || rows == 0 || bottom < top)
        return {0, -1};
    const int offset = verticalOffset();
    const int first = std::clamp((top + offset) / height, 0, rows);
    const int last = std::clamp((bottom + offset) / height, -1, rows - 1);
    return {first, last};
}

// Indexes from another model, parent or column, or past the last row, get an empty rect; a valid
// one spans the viewport's full width.
QRect UniformRowsView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn() || index.row() >= rowCount())
        return {};
    const int height = rowHeight();
    return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

QModelIndex UniformRowsView::indexAt(const QPoint& point) const
{
    const QModelIndex index = rowIndex(rowAtContent(point.y() + verticalOffset()));
    // The check on the rect rejects points outside the viewport's width.
    return index.isValid() && visualRect(index).contains(point) ? index : QModelIndex();
}

// An already-visible row with EnsureVisible is only repainted. For the bottom case, min keeps a
// row taller than the viewport at the top: with a 300 px viewport, a row at 320..367 scrolls by
// min(320, 68) = 68.
void UniformRowsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    // As QListView places a row: at the top when asked or when it lies above, at the bottom when
    // asked or when it lies below, or centred.
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop || above)
        value += rect.top();
    else if (hint == PositionAtBottom || below)
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    else if (hint == PositionAtCenter)
        value += rect.top() - (area.height() - rect.height()) / 2;
    verticalScrollBar()->setValue(value);
}

// Clearing the cache here makes the next rowHeight call measure again.
void UniformRowsView::doItemsLayout()
{
    // Nothing to place: a row's place follows from its number. The height is measured again, as a
    // new model, font or style may have changed it, then the scroll range and the paint follow.
    m_rowHeight = -1;
    QAbstractItemView::doItemsLayout(); // NOLINT(bugprone-parent-virtual-call): QListView's places every row
}

// The range is content height minus the viewport, clamped: 100 rows of 48 px in a 600 px viewport
// scroll 0 to 4200, one row per step. Rows never scroll sideways.
void UniformRowsView::updateGeometries()
{
    const int height = rowHeight();
    const qint64 contents = qint64(rowCount()) * height;
    const int view = viewport()->height();
    verticalScrollBar()->setSingleStep(std::max(1, height));
    verticalScrollBar()->setPageStep(view);
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(contents - view, 0, std::numeric_limits<int>::max())));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries(); // NOLINT(bugprone-parent-virtual-call): QListView's reads its layout
}

void UniformRowsView::paintEvent(QPaintEvent* event)
{
    // Without a model or a delegate nothing is painted.
    QAbstractItemDelegate* anyDelegate = itemDelegate();
    if (!anyDelegate || !model())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QItemSelectionModel* selections = selectionModel();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const auto [first, last] = rowsCrossing(area.top(), area.bottom());
    // Each row starts from the view's own state; selection, per-row enabled flags with their
    // palette group, and focus or editing on the current row are added on top.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool rowEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// With no current row the first usable row is taken. Up and down skip hidden and disabled rows and
// stay put when none is left; page, home and end go by number without skipping.
QModelIndex UniformRowsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const auto usable = [this](int row) {
        return !isRowHidden(row) && (model()->flags(rowIndex(row)) & Qt::ItemIsEnabled);
    };
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        for (int row = 0; row < rows; ++row) {
            if (usable(row))
                return rowIndex(row);
        }
        return {};
    }
    const int at = current.row();
    // Rows a page holds beyond the current one, as QListView counts them for uniform rows.
    const int height = rowHeight();
    // For example, a 600 px viewport with 48 px rows pages by (600 − 48) / 48 = 11 rows.
    const int page = height > 0 ? std::max(0, (viewport()->height() - height) / height) : 0;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        for (int row = at - 1; row >= 0; --row) {
            if (usable(row))
                return rowIndex(row);
        }
        return current;
    case MoveDown:
    case MoveNext:
        for (int row = at + 1; row < rows; ++row) {
            if (usable(row))
                return rowIndex(row);
        }
        return current;
    case MovePageUp:
        return rowIndex(std::max(0, at - page));
    case MovePageDown:
        return rowIndex(std::min(rows - 1, at + page));
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(rows - 1);
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return current;
}

// A click or Shift range selects only when both end rows are usable; otherwise an empty selection
// is still applied with the command, so a clearing command still clears. A drag takes every row it
// crosses, disabled ones too.
void UniformRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    const bool point = rect.width() == 1 && rect.height() == 1;
    const int offset = verticalOffset();
    if (point || state() != DragSelectingState) {
        // A click takes the row under it; a range (Shift) the rows from the one at its top to the
        // one at its bottom, both usable, as QListView's logical selection does.
        const QModelIndex top = rowIndex(rowAtContent(rect.top() + offset));
        const QModelIndex bottom = point ? top : rowIndex(rowAtContent(rect.bottom() + offset));
        const auto usable = [this](const QModelIndex& index) {
            return index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled);
        };
        if (usable(top) && usable(bottom))
            selection.select(top.row() <= bottom.row() ? top : bottom, top.row() <= bottom.row() ? bottom : top);
    } else {
        const auto [first, last] = rowsCrossing(rect.top(), rect.bottom());
        if (first <= last)
            selection.select(rowIndex(first), rowIndex(last));
    }
    selectionModel()->select(selection, command);
}

// Ranges outside the root or not covering the view's column are skipped.
QRegion UniformRowsView::visualRegionForSelection(const QItemSelection& selection) const
{
    // One band per range, cut to the viewport: a selection of every row is one rectangle, not a
    // rectangle per row.
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn())
            continue;
        const QRect top = visualRect(rowIndex(range.top()));
        const QRect bottom = visualRect(rowIndex(range.bottom()));
        if (top.isValid() && bottom.isValid())
            region += top.united(bottom).intersected(area);
    }
    return region;
}

// Scans each range top to bottom and returns the first index whose flags allow selection, or an
// invalid index.
QModelIndex UniformRowsView::firstSelectable(const QItemSelection& selection)
{
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex index = range.model()->index(row, range.left(), range.parent());
            if (range.model()->flags(index) & Qt::ItemIsSelectable)
                return index;
        }
    }
    return {};
}

void UniformRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // As QListView tells a screen reader, with the row as the child: QListView counts a row's place
    // from the layout this view does not make.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call): see above
}

void UniformRowsView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // One event is sent for the first selectable row added and one for the first removed, not one
    // per row.
    if (QAccessible::isActive()) {
        if (const QModelIndex added = firstSelectable(selected); added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        if (const QModelIndex removed = firstSelectable(deselected); removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected); // NOLINT(bugprone-parent-virtual-call): see above
}

} // namespace kv
