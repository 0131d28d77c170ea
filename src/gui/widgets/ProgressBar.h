#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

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
    // Paints the bar's look into `box` (its track) with `fraction` filled: a widget that draws a
    // bar among its own painted parts draws it the same way.
    static void paintCapsule(QPainter& painter, const QRect& box, double fraction, const QColor& color);

    double fraction() const { return m_fraction; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // A change of fraction animates the fill; `Placed` shows it at once (a row's first figure).
    enum class Shown
    {
        Animated,
        Placed,
    };
    void setFraction(double fraction, Shown shown = Shown::Animated);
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
