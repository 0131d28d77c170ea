#pragma once

#include <QListView>

#include <utility>

namespace kv {

// A list of rows of one height, one column, top to bottom, whose layout is arithmetic: row r lies
// at r × height. QListView lays every row out again whenever a row comes or goes (a pass that asks
// the model for each row twice, tens of milliseconds at 300,000 rows); here a row's place, the row
// under a point, the scroll range and what a paint draws are worked out from the rows on screen
// alone, so one row added to a long list costs what it costs a short one.
//
// It stays a QListView for everything else (its accessible interface, selection, editing), and
// takes the height of its first row as every row's, as QListView does with uniform item sizes.
// Not for lists that wrap, hide rows, flow left to right or have a grid or spacing; its rows are
// painted without a hover state (the delegates it is made for draw none).
class UniformRowsView : public QListView
{
    Q_OBJECT

public:
    explicit UniformRowsView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

    // The one height every row has; 0 while there is no row to measure.
    int rowHeight() const;

protected:
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    int rowCount() const;
    QModelIndex rowIndex(int row) const;
    // The row at the content height `y` (the scroll offset included), or -1 past the rows.
    int rowAtContent(int y) const;
    // Rows [first, last] that cross the viewport's band [top, bottom].
    std::pair<int, int> rowsCrossing(int top, int bottom) const;
    // The first selectable row of `selection`, for the screen reader's selection events.
    static QModelIndex firstSelectable(const QItemSelection& selection);

    mutable int m_rowHeight = -1; // measured once per layout
};

} // namespace kv
