#include "gui/widgets/ReadablePopup.h"

#include "gui/widgets/Accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace kv {

Qt::WindowFlags ReadablePopup::windowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

ReadablePopup* ReadablePopup::install(QWidget* panel, const QString& name, QWidget* opener)
{
    panel->setAccessibleName(name);
    a11y::setRole(panel, QAccessible::Window);
    return new ReadablePopup(panel, opener);
}

ReadablePopup::ReadablePopup(QWidget* panel, QWidget* opener)
    : QObject(panel)
    , m_panel(panel)
    , m_opener(opener)
{
    panel->installEventFilter(this);
}

bool ReadablePopup::contains(const QObject* object) const
{
    if (!object || !object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == m_panel || m_panel->isAncestorOf(widget);
}

void ReadablePopup::watchPanel(const QEvent* event)
{
    // Seen twice while the panel shows (its own filter and the application's): each step is kept
    // to the first.
    switch (event->type()) {
    case QEvent::Show:
        if (m_shown)
            return;
        m_shown = true;
        m_wasActive = false;
        m_closedFromOutside = false;
        // Only while it shows: every press and key of the application passes here then.
        qApp->installEventFilter(this);
        return;
    case QEvent::Hide:
        if (!m_shown)
            return;
        m_shown = false;
        qApp->removeEventFilter(this);
        // A panel that held the focus hands it back to its opener rather than to no window at all,
        // unless a press elsewhere or another application took it. Once the panel is off the
        // screen, so the request is not lost with it.
        if (m_wasActive && !m_closedFromOutside && m_opener) {
            QTimer::singleShot(0, m_opener, [opener = m_opener] {
                if (!opener || !opener->isVisible())
                    return;
                opener->window()->activateWindow();
                opener->setFocus(Qt::PopupFocusReason);
            });
        }
        return;
    case QEvent::WindowActivate:
        m_wasActive = true;
        return;
    case QEvent::WindowDeactivate:
        // Another application took the focus (a press inside this one is seen below).
        // Not the deactivation its own hiding causes.
        if (m_wasActive && !QApplication::activeWindow() && !m_panel->isHidden()) {
            m_closedFromOutside = true;
            m_panel->hide();
        }
        return;
    default:
        return;
    }
}

bool ReadablePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel)
        watchPanel(event);
    if (!m_panel->isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        if (!watched->isWidgetType() || contains(watched))
            return false;
        const auto* target = static_cast<const QWidget*>(watched);
        const bool onOpener = m_opener && (target == m_opener || m_opener->isAncestorOf(target));
        m_closedFromOutside = true;
        m_panel->hide();
        return onOpener;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !contains(watched))
            return false;
        m_panel->hide();
        return true;
    }
    default:
        return false;
    }
}

} // namespace kv
