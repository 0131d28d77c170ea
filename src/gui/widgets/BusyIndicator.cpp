#include "gui/widgets/BusyIndicator.h"

#include "gui/widgets/Announcements.h"
#include "gui/widgets/Theme.h"

#include <QPainter>
#include <QTimer>

namespace kv {
namespace {

constexpr int kStepDegrees = 30;
constexpr int kStepMs = 80;

} // namespace

BusyIndicator::BusyIndicator(QWidget* parent)
    : QProgressBar(parent)
    , m_delay(new QTimer(this))
    , m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("busyIndicator"));
    // An empty range is how a progress bar says "busy, length unknown" to assistive technology.
    setRange(0, 0);
    setTextVisible(false);
    setAccessibleName(QStringLiteral("Busy"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();

    // A precise timer never fires early, so work shorter than the delay never shows the arc.
    m_delay->setSingleShot(true);
    m_delay->setTimerType(Qt::PreciseTimer);
    connect(m_delay, &QTimer::timeout, this, [this] {
        if (m_running)
            show();
    });
    m_spin->setInterval(kStepMs);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void BusyIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BusyIndicator::start()
{
    if (m_running)
        return;
    m_running = true;
    if (m_showDelayMs <= 0)
        show();
    else
        m_delay->start(m_showDelayMs);
}

void BusyIndicator::stop()
{
    // Work the user saw running: a screen reader hears that it ended.
    const bool seen = m_running && isVisible();
    m_running = false;
    m_delay->stop();
    hide();
    if (seen)
        a11y::announceBusyEnd(this);
}

void BusyIndicator::stopSaidElsewhere()
{
    m_running = false;
    m_delay->stop();
    hide();
}

void BusyIndicator::setRunning(bool running)
{
    if (running)
        start();
    else
        stop();
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QProgressBar::showEvent(event);
    // Turns only while it can be seen.
    m_spin->start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_spin->stop();
    QProgressBar::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal pen = qMax<qreal>(1.5, side / 8.0);
    const QRectF box((width() - side) / 2.0 + pen, (height() - side) / 2.0 + pen, side - 2 * pen, side - 2 * pen);
    if (box.width() <= 0)
        return;
    QPen arc(m_color.isValid() ? m_color : Theme::secondaryLabel(), pen);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt angles run counter-clockwise in 1/16 degree; a negative start turns it clockwise.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

} // namespace kv
