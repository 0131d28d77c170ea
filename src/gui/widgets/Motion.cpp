/*
 * Spring motion for the widgets. Spring solves a damped oscillator of unit mass in closed form for
 * any elapsed time. SpringAnimation moves one value toward a target on Qt's animation timer by
 * evolving its offset from the target over each frame's elapsed time. HoverSpring drives a
 * SpringAnimation between 0 and 1 from a widget's enter and leave events. reduced() decides
 * whether motion is skipped, in which case each target is put in place through jumpTo, and
 * finishAll settles every SpringAnimation under a root at its target.
 */
#include "gui/widgets/Motion.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::motion {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Settling also asks the speed to be small: per second, this many times the distance allowed.
constexpr double kSpeedPerEpsilon = 20.0;
// A spring that has not settled in this long is stopped on its target all the same.
constexpr double kLongestMotion = 10.0;

// The angular frequency is 2π / response: a response of 0.5 s gives about 12.57 rad/s, so a
// stiffness of about 158.
double angularFrequency(const Spring& s)
{
    // A response of 0 or less (or not a number) has no motion: it is reached at once.
    return s.response > 0 ? kTwoPi / s.response : 0.0;
}

} // namespace

double Spring::stiffness() const
{
    const double w = angularFrequency(*this);
    return w * w;
}

double Spring::damping() const
{
    // This equals 2 · fraction · angular frequency; the hover spring (0.3, 0.7) gives about 29.3.
    return response > 0 ? 4.0 * std::numbers::pi * dampingFraction / response : 0.0;
}

Spring::State Spring::evolve(State s, double t) const
{
    const double w = angularFrequency(*this);
    // A spring with no frequency returns the zero state, landing on the target. No elapsed time,
    // or a time that is not a number, returns the state unchanged.
    if (w <= 0 || !(t > 0))
        return w <= 0 ? State{} : s;
    const double zeta = std::max(0.0, dampingFraction);
    const double x0 = s.displacement;
    const double v0 = s.velocity;
    // The critically damped case, taken as exact within 1e-9, where the other two formulas would
    // divide by zero.
    if (std::abs(zeta - 1.0) < 1e-9) {
        const double e = std::exp(-w * t);
        const double c = v0 + w * x0;
        return {e * (x0 + c * t), e * (v0 - w * c * t)};
    }
    if (zeta < 1.0) {
        // Underdamped: the value oscillates at the damped frequency wd while the envelope e
        // decays; b is fitted so the starting velocity is v0.
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        const double e = std::exp(-zeta * w * t);
        const double b = (v0 + zeta * w * x0) / wd;
        const double cosT = std::cos(wd * t);
        const double sinT = std::sin(wd * t);
        const double x = e * (x0 * cosT + b * sinT);
        const double v = -zeta * w * x + e * (-x0 * wd * sinT + b * wd * cosT);
        return {x, v};
    }
    // Overdamped: a sum of two decaying exponentials with rates r1 and r2, where c1 and c2 are
    // chosen so that x(0) = x0 and x'(0) = v0.
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

bool Spring::settled(State s, double epsilon)
{
    // With epsilon 1e-3, a state is settled only when its displacement is below 0.001 and its
    // speed below 0.02 per second.
    return std::abs(s.displacement) < epsilon && std::abs(s.velocity) < epsilon * kSpeedPerEpsilon;
}

double Spring::settleTime(double distance, double epsilon) const
{
    constexpr double step = 0.001;
    // The tolerance scales with the distance: a move of 200 with epsilon 1e-3 must settle within
    // 0.2. The motion is simulated in 1 ms steps and stops at 10 s.
    const double limit = std::abs(distance) * epsilon;
    State s{distance, 0};
    double t = 0;
    while (!settled(s, limit) && t < kLongestMotion) {
        s = evolve(s, step);
        t += step;
    }
    return t;
}

double Spring::overshoot() const
{
    constexpr double step = 0.0005;
    State s{1.0, 0};
    double lowest = 0;
    // Moving from 1 toward 0, a displacement below zero is past the target, so the most negative
    // point is the overshoot.
    for (double t = 0; t < kLongestMotion && !settled(s, 1e-6); t += step) {
        s = evolve(s, step);
        lowest = std::min(lowest, s.displacement);
    }
    return -lowest;
}

bool reduced()
{
    const QByteArray env = qgetenv("QUORB_REDUCE_MOTION");
    if (env == "1")
        return true;
    if (env == "0")
        return false;
    // Without a QApplication (a core-only application, or none at all) motion counts as reduced.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

SpringAnimation::SpringAnimation(Spring spring, QObject* parent)
    : QAbstractAnimation(parent)
    , m_spring(spring)
{
}

void SpringAnimation::jumpTo(double value)
{
    stop();
    m_target = value;
    m_velocity = 0;
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void SpringAnimation::setTarget(double target)
{
    // A target or current value that is not finite cannot be interpolated, so the target is put in
    // place at once.
    if (reduced() || !std::isfinite(target) || !std::isfinite(m_value)) {
        jumpTo(target);
        return;
    }
    m_target = target;
    // A running motion picks up the new target on its next frame and keeps its velocity.
    if (state() == QAbstractAnimation::Running)
        return;
    // Already at rest on the target: settle() emits settledAt without starting the timer.
    if (Spring::settled({m_value - m_target, m_velocity}, m_epsilon)) {
        settle();
        return;
    }
    // The animation's current time restarts at 0 on start, so the frame delta must restart there
    // too.
    m_lastTime = 0;
    start();
}

void SpringAnimation::updateCurrentTime(int currentTime)
{
    // The time since the previous frame. The spring is evolved from the current offset, so frames
    // of any length land on the same curve.
    const double seconds = (currentTime - m_lastTime) / 1000.0;
    m_lastTime = currentTime;
    if (seconds <= 0)
        return;
    const Spring::State s = m_spring.evolve({m_value - m_target, m_velocity}, seconds);
    // A motion running longer than 10 000 ms is ended on its target even if it has not settled.
    if (Spring::settled(s, m_epsilon) || currentTime > kLongestMotion * 1000) {
        settle();
        return;
    }
    m_value = m_target + s.displacement;
    m_velocity = s.velocity;
    emit valueChanged(m_value);
}

void SpringAnimation::finish()
{
    if (state() == QAbstractAnimation::Running)
        settle();
}

void finishAll(QObject* root)
{
    for (SpringAnimation* spring : root->findChildren<SpringAnimation*>())
        spring->finish();
}

void SpringAnimation::settle()
{
    m_velocity = 0;
    // valueChanged is emitted only when the value actually moves; settledAt is emitted on every
    // settle.
    const bool moved = m_value != m_target;
    m_value = m_target;
    if (state() == QAbstractAnimation::Running)
        stop();
    if (moved)
        emit valueChanged(m_value);
    emit settledAt(m_value);
}

HoverSpring::HoverSpring(QWidget* widget, Spring spring)
    : QObject(widget)
    , m_widget(widget)
    , m_animation(new SpringAnimation(spring, this))
{
    m_animation->setObjectName(QStringLiteral("hoverSpring"));
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
    connect(m_animation, &SpringAnimation::valueChanged, widget, qOverload<>(&QWidget::update));
}

double HoverSpring::progress() const
{
    return m_animation->value();
}

double HoverSpring::clampedProgress() const
{
    return std::clamp(m_animation->value(), 0.0, 1.0);
}

// Unclamped: with rest 1.0 and hovered 1.05, a mid-swing progress of 1.1 gives 1.055.
double HoverSpring::mix(double rest, double hovered) const
{
    return rest + (hovered - rest) * progress();
}

QColor HoverSpring::mixColor(const QColor& rest, const QColor& hovered) const
{
    // Clamped, because colour channels cannot go outside 0 to 1.
    const float k = float(clampedProgress());
    auto lerp = [k](float a, float b) { return a + (b - a) * k; };
    return QColor::fromRgbF(lerp(rest.redF(), hovered.redF()), lerp(rest.greenF(), hovered.greenF()),
                            lerp(rest.blueF(), hovered.blueF()), lerp(rest.alphaF(), hovered.alphaF()));
}

void HoverSpring::setHovered(bool hovered)
{
    // Repeated enters or leaves do not set the spring's target again.
    if (hovered == m_hover)
        return;
    m_hover = hovered;
    m_animation->setTarget(hovered ? 1.0 : 0.0);
}

bool HoverSpring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::Enter)
            setHovered(true);
        else if (event->type() == QEvent::Leave)
            setHovered(false);
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace kv::motion
