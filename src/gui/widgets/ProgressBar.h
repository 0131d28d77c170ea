#pragma once

#include <QColor>
#include <QWidget>

namespace kv {

namespace motion {
class SpringAnimation;
}

// Horizontal capsule bar: a faint track over the full width and a gradient fill of
// width × clamped fraction. Fixed height, takes the width it is offered.
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    ProgressBar(double fraction, const QColor& color, int height = 8, QWidget* parent = nullptr);

    // Limited to at most 1 and at least 0; NaN counts as a full bar.
    static double clampedFraction(double fraction);

    double fraction() const { return m_fraction; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setFraction(double fraction);
    // Width of the fill once any animation has finished.
    qreal targetFillWidth() const;
    double drawnFraction() const;

    QSize sizeHint() const override { return QSize(120, m_height); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_color;
    int m_height;
    motion::SpringAnimation* m_animation;
};

} // namespace kv
