/*
 * Draws a horizontal capsule bar whose fill follows a spring animation toward the clamped
 * fraction, while its accessible value is set to the new percent at once. setFraction either jumps
 * the animation or retargets it, and each animation step repaints. paintEvent draws whatever value
 * the animation holds through the static paintCapsule, which other widgets use to draw the same
 * bar.
 */
#include "gui/widgets/ProgressBar.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/Theme.h"

#include <QPainter>

#include <cmath>

namespace kv {

double ProgressBar::clampedFraction(double fraction)
{
    // NaN would pass through the min and max unchanged, so it is turned into a full bar first.
    if (std::isnan(fraction))
        return 1.0;
    return std::max(std::min(fraction, 1.0), 0.0);
}

ProgressBar::ProgressBar(double fraction, const QColor& color, int height, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_color(color)
    , m_height(height)
    , m_animation(new motion::SpringAnimation(motion::springs::fill, this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read as a progress bar with its value; the caller names what it measures.
    a11y::setRole(this, QAccessible::ProgressBar);
    a11y::setValue(this, clampedFraction(fraction) * 100);
    // Starts the animation at the value, so the first paint shows it without a grow-in.
    m_animation->jumpTo(clampedFraction(fraction));
    connect(m_animation, &motion::SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressBar::setFraction(double fraction, Shown shown)
{
    // The raw fraction is kept and clamped on each use, so fraction() returns exactly what was
    // set.
    m_fraction = fraction;
    a11y::setValue(this, clampedFraction(fraction) * 100);
    if (shown == Shown::Placed)
        m_animation->jumpTo(clampedFraction(fraction));
    else
        m_animation->setTarget(clampedFraction(fraction));
}

void ProgressBar::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

qreal ProgressBar::targetFillWidth() const
{
    return width() * clampedFraction(m_fraction);
}

double ProgressBar::drawnFraction() const
{
    return m_animation->value();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCapsule(p, QRect(0, 0, width(), m_height), m_animation->value(), m_color);
}

void ProgressBar::paintCapsule(QPainter& painter, const QRect& box, double fraction, const QColor& color)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.translate(box.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, box.width(), box.height());
    const qreal r = box.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::label(0.08));
    painter.drawRoundedRect(track, r, r);
    // A 200 px track at fraction 0.3 fills 60 px.
    const qreal fillWidth = box.width() * clampedFraction(fraction);
    if (fillWidth > 0) {
        // The gradient runs over the fill, so a short bar still ends in its full colour.
        QLinearGradient gradient(QPointF(0, 0), QPointF(fillWidth, 0));
        gradient.setColorAt(0, Theme::withAlpha(color, 0.85));
        gradient.setColorAt(1, color);
        painter.setBrush(gradient);
        // The horizontal radius is capped at half the fill width, so a very short fill stays a
        // capsule instead of having its corners overlap.
        painter.drawRoundedRect(QRectF(0, 0, fillWidth, box.height()), qMin(r, fillWidth / 2), r);
    }
    painter.restore();
}

} // namespace kv
