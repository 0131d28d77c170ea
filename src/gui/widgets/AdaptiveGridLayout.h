#pragma once

#include "gui/widgets/ArrangedLayout.h"

#include <QList>

namespace kv {

// A grid of cards whose column count follows the width: as many columns as fit at the minimum
// column width, each column as wide as the room allows, rows as high as their tallest card. Cards
// keep the order they were added in; the height follows the width (for scroll areas).
class AdaptiveGridLayout : public ItemListLayout
{
    Q_OBJECT

public:
    AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);

    // How many columns a width holds: at least one.
    static int columnsFor(int width, int minimumColumnWidth, int spacing);

    void insertWidget(int index, QWidget* widget);
    // Puts the listed widgets in the listed order (others after them, as they were).
    void reorder(const QList<QWidget*>& order);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int arrange(const QRect& rect, bool apply) const override;

    int m_minimumColumnWidth;
    int m_spacing;
    mutable int m_columns = 1;
};

} // namespace kv
