#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace kv::test {

// How the two clicks of a double click come: QTest's own (press, release, press, release at one
// instant), or a user's, whose second click follows the first by `gapMs` while the event loop runs
// (layouts settle, timers fire) in between.
struct DoubleClickWay
{
    const char* name;
    int gapMs; // 0: QTest::mouseDClick
};

inline const DoubleClickWay kDoubleClickWays[] = {
    {"QTest::mouseDClick", 0},
    {"40 ms apart", 40},
    {"120 ms apart", 120},
    {"200 ms apart", 200},
};

// A double click with the left button at `pos` of `widget`, delivered through its window as the
// display delivers it: each press and release goes to whatever lies under the pointer at that
// moment, and the window system makes the second press a double click (by time and distance, as
// for a user), so nothing is sent to a widget that the pointer does not reach. `betweenClicks`, when
// given, runs between the two clicks of a user's way (something else happening meanwhile).
inline void userDoubleClick(QWidget* widget, QPoint pos, const DoubleClickWay& way,
                            const std::function<void()>& betweenClicks = {})
{
    QWidget* top = widget->window();
    QPointer<QWindow> window = top->windowHandle();
    const QPoint local = widget->mapTo(top, pos);
    if (way.gapMs == 0) {
        Q_ASSERT(!betweenClicks);
        QTest::mouseDClick(window.data(), Qt::LeftButton, {}, local);
        return;
    }
    Q_ASSERT(way.gapMs < QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QPointF global = top->mapToGlobal(QPointF(local));
    // Well past any earlier click, so the first press never pairs with one before it.
    int at = QTest::lastMouseTimestamp + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        qt_handleMouseEvent(window, window->mapFromGlobal(global), global, held, Qt::LeftButton, type, Qt::NoModifier,
                            at);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    at += 8;
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
    if (betweenClicks) {
        betweenClicks();
        QCoreApplication::processEvents();
    }
    // A window the first click closed no longer takes the second: the one under the pointer does.
    if (!window || !window->isVisible()) {
        window = QGuiApplication::topLevelAt(global.toPoint());
        if (!window)
            return;
    }
    at += way.gapMs;
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    at += 8;
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
    QTest::lastMouseTimestamp = at + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace kv::test
