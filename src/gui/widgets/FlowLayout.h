#pragma once

#include "gui/widgets/ArrangedLayout.h"

namespace kv {

// Lays its widgets out left to right and starts a new line where the next one would pass the right
// edge, so a row of chips or pills is never wider than its place, whatever their texts.
class FlowLayout : public ItemListLayout
{
    Q_OBJECT

public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;

    int m_horizontal;
    int m_vertical;
};

} // namespace kv
