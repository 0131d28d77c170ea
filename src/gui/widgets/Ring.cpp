#include "gui/widgets/Ring.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

double Ring::shownProgress(double progress)
{
    if (std::isnan(progress))
        return 0.001;
    return std::max(std::min(progress, 1.0), 0.001);
}

Ring::Ring(double progress, const QColor& color, qreal lineWidth, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_color(color)
    , m_lineWidth(lineWidth)
    , m_animation(new motion::SpringAnimation(motion::springs::ring, this))
{
    // Read as a progress bar with its value; the caller names what it measures.
    a11y::setRole(this, QAccessible::ProgressBar);
    a11y::setValue(this, spokenPercent(progress));
    m_animation->jumpTo(shownProgress(progress));
    connect(m_animation, &motion::SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Ring::setProgress(double progress)
{
    m_progress = progress;
    a11y::setValue(this, spokenPercent(progress));
    m_animation->setTarget(shownProgress(progress));
}

double Ring::spokenPercent(double progress)
{
    // The value drawn, without the dot an empty ring keeps for its round cap.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0) * 100;
}

double Ring::drawnProgress() const
{
    return m_animation->value();
}

void Ring::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height()) - m_lineWidth;
    if (side <= 0)
        return;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    QPen track(Theme::withAlpha(m_color, 0.16), m_lineWidth, Qt::SolidLine, Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(box);

    QPen arc(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
    const int span = -qRound(shownProgress(m_animation->value()) * 360.0 * 16.0);
    p.drawArc(box, 90 * 16, span);
}

} // namespace kv
