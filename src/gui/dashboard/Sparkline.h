#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

namespace kv {

// The hero card's six-month net-worth line: a smooth white curve over a fading white area, no
// axes. The curve is a cardinal spline of tension 0.5 through the points, for line and area alike.
class Sparkline : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    explicit Sparkline(QWidget* parent = nullptr);

    // Values oldest first; `spoken` says each point in words (month and amount) for screen readers.
    void setValues(const QList<double>& values, const QStringList& spoken);
    const QList<double>& values() const { return m_values; }

    // The curve through `points`, as cubic segments; a single point gives a path at that point.
    static QPainterPath smoothPath(const QList<QPointF>& points);

    QSize sizeHint() const override { return QSize(200, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointF> pointsIn(const QRectF& area) const;

    QList<double> m_values;
};

} // namespace kv
