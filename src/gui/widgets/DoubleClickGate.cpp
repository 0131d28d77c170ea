#include "gui/widgets/DoubleClickGate.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace kv {

DoubleClickGate::DoubleClickGate(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("doubleClickGate"));
    QCoreApplication::instance()->installEventFilter(this);
}

bool DoubleClickGate::eventFilter(QObject* watched, QEvent* event)
{
    // The widgets count, not their windows, which see each event first. An event a widget ignores
    // goes on to its parents with the same time stamp: only the first widget it reaches counts.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<const QMouseEvent*>(event);
        if (!m_pressed || press->timestamp() != m_pressTime) {
            m_pressed = watched;
            m_pressTime = press->timestamp();
            m_shownSincePress.clear();
        }
        break;
    }
    case QEvent::Show: {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            m_shownSincePress.append(widget);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const auto* twice = static_cast<const QMouseEvent*>(event);
        if (m_seen && twice->timestamp() == m_seenTime)
            break;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        const bool freshWindow = std::any_of(m_shownSincePress.cbegin(), m_shownSincePress.cend(),
                                             [window](const QPointer<QWidget>& shown) { return shown == window; });
        if (watched != m_pressed) {
            if (!freshWindow) {
                m_dropRelease = watched;
                return true;
            }
            // The first click of a window that came up meanwhile: it reaches the widget as the
            // press it is, so no widget acts on a double click whose first press it never took.
            QMouseEvent press(QEvent::MouseButtonPress, twice->position(), twice->scenePosition(),
                              twice->globalPosition(), twice->button(), twice->buttons(), twice->modifiers(),
                              twice->pointingDevice());
            press.setTimestamp(twice->timestamp());
            QCoreApplication::sendEvent(watched, &press);
            event->accept();
            return true;
        }
        m_seen = true;
        m_seenTime = twice->timestamp();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dropRelease && watched == m_dropRelease) {
            m_dropRelease = nullptr;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
