#pragma once

#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace kv {

// The product's mark: a rounded square in the brand gradient with four rising peaks, a gold tip on
// the tallest and a bar along their base. It fills whatever area it is given; the figure is laid
// out from the top-left corner at the scale of the area's shorter side.
class QuorbMark : public QWidget
{
    Q_OBJECT

public:
    explicit QuorbMark(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& area);
    // The white peaks for a square side of `s`, from the top-left corner.
    static QPainterPath peaksPath(qreal s);
    // The gold triangle over the tallest peak.
    static QPainterPath tipPath(qreal s);

    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
