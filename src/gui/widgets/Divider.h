#pragma once

#include <QWidget>

namespace kv {

// A one-pixel hairline in the theme's separator colour, across the width (horizontal) or the
// height (vertical) it is given. Decorative: screen readers skip it.
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
