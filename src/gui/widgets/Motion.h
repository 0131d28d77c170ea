#pragma once

#include <QAbstractAnimation>

class QWidget;

namespace kv::motion {

// A spring as the design gives it: how long one oscillation takes (response, seconds) and how
// much of its energy each swing keeps (damping fraction: 1 never overshoots, below 1 does). It
// is a damped harmonic oscillator of unit mass: stiffness (2π / response)², damping
// 4π · fraction / response.
struct Spring
{
    double response = 0.5;
    double dampingFraction = 1.0;

    struct State
    {
        double displacement = 0; // distance from the target
        double velocity = 0;     // per second
    };

    double stiffness() const;
    double damping() const;
    // The state `seconds` later, solved exactly, so the motion does not depend on the frame rate.
    State evolve(State state, double seconds) const;
    // Seconds until a move of `distance` from rest has settled within `epsilon` × distance.
    double settleTime(double distance = 1.0, double epsilon = 1e-3) const;
    // How far past its target a move of 1 from rest swings, 0 when it never does.
    double overshoot() const;
    static bool settled(State state, double epsilon);
};

// The springs the screens use, by what they move.
namespace springs {
inline constexpr Spring hover{0.3, 0.7};
inline constexpr Spring ring{0.6, 0.8};
inline constexpr Spring fill{0.5, 0.85};
inline constexpr Spring walletGrid{0.35, 1.0};
inline constexpr Spring holdingGrid{0.4, 0.85};
inline constexpr Spring wishGrid{0.4, 0.85};
// Figures count to their new value without passing it.
inline constexpr Spring figure{0.5, 1.0};
} // namespace springs

// True when changes are to be shown at once: QUORB_REDUCE_MOTION=1, or the platform has widget
// animation effects off (as Qt's own widgets honour it). QUORB_REDUCE_MOTION=0 turns motion on
// whatever the platform says.
bool reduced();

// Every motion under `root` put at rest at its target: what comes back on screen shows its final
// state, as if it had just been built.
void finishAll(QObject* root);

// Drives one number toward a target with a spring on Qt's animation timer. A new target keeps
// the current value and velocity, so a change in mid-flight bends the motion instead of jumping.
// Under reduced motion every target is reached at once.
class SpringAnimation : public QAbstractAnimation
{
    Q_OBJECT

public:
    explicit SpringAnimation(Spring spring, QObject* parent = nullptr);

    void setTarget(double target);
    // Puts the value at `value` at rest, without motion.
    void jumpTo(double value);
    double value() const { return m_value; }
    double target() const { return m_target; }
    // Ends a motion under way at its target, as if it had come to rest there.
    void finish();
    Spring spring() const { return m_spring; }
    // Settled within this distance of the target (and this speed per second); 1e-3 by default,
    // which suits values from 0 to 1.
    void setEpsilon(double epsilon) { m_epsilon = epsilon; }

    int duration() const override { return -1; }

signals:
    void valueChanged(double value);
    void settledAt(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void settle();

    Spring m_spring;
    double m_value = 0;
    double m_velocity = 0;
    double m_target = 0;
    double m_epsilon = 1e-3;
    int m_lastTime = 0;
};

// The pointer-hover state of a card as one sprung number: 0 at rest, 1 hovered (a little beyond
// in mid-swing). Watches its widget's enter and leave events and repaints it as the value moves.
class HoverSpring : public QObject
{
    Q_OBJECT

public:
    explicit HoverSpring(QWidget* widget, Spring spring = springs::hover);

    bool isHovered() const { return m_hover; }
    // Hover progress as drawn.
    double progress() const;
    // Progress limited to 0…1 for colours and opacities, which cannot swing past their ends.
    double clampedProgress() const;
    // `rest` blended toward `hovered` by the progress (unclamped, so sizes may swing).
    double mix(double rest, double hovered) const;
    QColor mixColor(const QColor& rest, const QColor& hovered) const;

    void setHovered(bool hovered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    SpringAnimation* m_animation;
    bool m_hover = false;
};

} // namespace kv::motion
