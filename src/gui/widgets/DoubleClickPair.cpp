/*
 * Notes a widget's own press (its button, time stamp and global position) and later tests a double
 * click against that press with the platform's interval and distance limits. A double click whose
 * first press went elsewhere is refused.
 */
#include "gui/widgets/DoubleClickPair.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

namespace kv {

void DoubleClickPair::pressed(const QMouseEvent* press)
{
    m_pressed = true;
    m_button = press->button();
    m_time = press->timestamp();
    m_global = press->globalPosition();
}

bool DoubleClickPair::pairs(const QMouseEvent* doubleClick) const
{
    // A double click stamped before the noted press would wrap the unsigned subtraction below, so
    // it is refused first.
    if (!m_pressed || doubleClick->button() != m_button || doubleClick->timestamp() < m_time)
        return false;
    // The window system's own test for a double click, against this widget's press.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = doubleClick->globalPosition() - m_global;
    return doubleClick->timestamp() - m_time < quint64(hints->mouseDoubleClickInterval()) &&
           std::abs(moved.x()) <= hints->mouseDoubleClickDistance() &&
           std::abs(moved.y()) <= hints->mouseDoubleClickDistance();
}

} // namespace kv
