#pragma once

#include "EventLoop.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace kv::test {

// How a test picks an item of an open menu: a click at the item, or Down to it and Return.
enum class Pick
{
    Mouse,
    Keys,
};

inline const char* pickName(Pick pick)
{
    return pick == Pick::Mouse ? "Mouse" : "Keys";
}

// A click of `button` at `pos` of `widget`: the press and the release, as the window delivers them.
inline void click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A key pressed and released on `widget`.
inline void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Shows `window` and waits until it is on screen and active, so the focus can land in it.
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return waitUntil([&] {
        return window->windowHandle() && window->windowHandle()->isExposed() && QApplication::activeWindow() == window;
    });
}

// What the application's event loop does once a handler returns, deferred deletes included: a test
// pumps events without running that loop, so a widget let go with deleteLater() would outlive it.
inline void backInTheLoop()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The menu that is open now, if any.
inline QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The item of `menu` named `name`.
inline QAction* menuAction(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name || action->text() == name)
            return action;
    }
    return nullptr;
}

// Chooses `action` on the open `menu` the way a user does.
inline void choose(QMenu* menu, QAction* action, Pick pick)
{
    if (pick == Pick::Mouse) {
        click(menu, menu->actionGeometry(action).center());
        return;
    }
    for (int i = 0; i < menu->actions().size() && menu->activeAction() != action; ++i)
        keyClick(menu, Qt::Key_Down);
    keyClick(menu, Qt::Key_Return);
}

// Runs `open` (which opens a menu, through a right click or a key, and may only return once the
// menu is closed), and `act` on that menu as soon as it is up; says whether `act` ran.
inline bool withOpenMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& act,
                         int timeoutMs = 10000)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = openMenu();
        if (!menu || !menu->isVisible() || ran)
            return;
        poll.stop();
        ran = true;
        act(menu);
    });
    poll.start();
    open();
    waitUntil([&] { return ran; }, timeoutMs);
    poll.stop();
    return ran;
}

// A right click on `widget` at `pos` (its middle by default), as the window hands it on: the
// widget's context-menu event at the pointer.
inline void rightClick(QWidget* widget, QPoint pos = {})
{
    if (pos.isNull())
        pos = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

} // namespace kv::test
