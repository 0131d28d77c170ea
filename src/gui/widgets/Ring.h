#pragma once

#include <QColor>
#include <QWidget>

namespace kv {

namespace motion {
class SpringAnimation;
}

// Circular progress: a faint track and an arc from the top, clockwise, with round ends.
// Takes whatever size its caller gives it.
class Ring : public QWidget
{
    Q_OBJECT

public:
    Ring(double progress, const QColor& color, qreal lineWidth, QWidget* parent = nullptr);

    // At most 1, at least 0.001 (so an empty ring still shows the round cap); NaN shows 0.001.
    static double shownProgress(double progress);
    // What a screen reader reads: the progress in percent, 0 to 100.
    static double spokenPercent(double progress);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The fraction currently drawn (follows setProgress with an animation).
    double drawnProgress() const;

    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    QColor m_color;
    qreal m_lineWidth;
    motion::SpringAnimation* m_animation;
};

} // namespace kv
