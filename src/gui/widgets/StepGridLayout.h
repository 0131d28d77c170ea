#pragma once

#include "gui/widgets/ArrangedLayout.h"

#include <QList>

namespace kv {

// A row of widgets that steps down to fewer columns where their minimum widths do not fit side by
// side: with steps {4, 2, 1}, four tiles stand in a row, then two by two, then one under another.
// Figures that never give up a digit thus never push their page wider than its window, and the
// reading order stays left to right, top to bottom.
//
// In a line, a widget with a stretch shares the room left over by its stretch; where every widget
// of a line stretches, the columns are of one width in every line, so a grid's columns line up. A
// widget without a stretch keeps its preferred width (never more than its maximum), and a line
// with no stretch at all spreads its widgets: the first at the leading edge, the last at the
// trailing one. The height follows the width (for scroll areas).
class StepGridLayout : public ArrangedLayout
{
    Q_OBJECT

public:
    // `steps`: the column counts to try, most first; the last one is used where none fits.
    explicit StepGridLayout(QList<int> steps, QWidget* parent = nullptr, int horizontalSpacing = 0,
                            int verticalSpacing = 0);
    ~StepGridLayout() override;

    void addWidget(QWidget* widget, int stretch);
    void insertWidget(int index, QWidget* widget, int stretch);
    using QLayout::addWidget;
    // Where a widget shorter than its line sits in it; top by default.
    void setLineAlignment(Qt::Alignment alignment) { m_lineAlignment = alignment; }

    // The column count used at `width`.
    int columnsFor(int width) const;
    // The width the widgets need in one line at the most columns: as narrow as this layout can be
    // without stepping down.
    int widestLineMinimum() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;

private:
    struct Entry
    {
        QLayoutItem* item;
        int stretch;
    };

    QList<Entry> shown() const;
    // Every shown widget stretches: the columns are of one width.
    bool isGrid() const;
    int widestMinimum() const;
    // The minimum width of a line of `entries` in a layout of `columns` columns.
    int lineMinimum(const QList<Entry>& entries, int columns) const;
    int arrange(const QRect& rect, bool apply) const override;

    QList<Entry> m_items;
    QList<int> m_steps;
    int m_horizontal;
    int m_vertical;
    Qt::Alignment m_lineAlignment = Qt::AlignTop;
};

} // namespace kv
