#pragma once

#include <QPointF>
#include <QtGlobal>

class QMouseEvent;

namespace kv {

// Qt makes a press into a double click by its time and distance from the last press anywhere in
// the application, also when that press went elsewhere: to a window that closed on it (a search
// hit, a menu item), or to what lay under the pointer before the content moved. A widget that acts
// on a double click notes its own presses here and acts only on a double click that pairs with
// one of them.
class DoubleClickPair
{
public:
    void pressed(const QMouseEvent* press);
    // Whether `doubleClick` is the second press of a pair whose first press this widget took.
    bool pairs(const QMouseEvent* doubleClick) const;

private:
    bool m_pressed = false;
    Qt::MouseButton m_button = Qt::NoButton;
    quint64 m_time = 0;
    QPointF m_global;
};

} // namespace kv
