#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>

namespace kv::test {

// Runs the event loop until `done` holds; says whether it held. The limit only keeps a broken
// build from hanging: a check never depends on how soon `done` holds.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs what is queued already, and what that queues in turn a few rounds deep, as the
// application's event loop would between two inputs: queued calls, the answers a call reports
// later from the event loop, deferred deletes, and the layout requests they raise (a widget needs
// them before it is measured or drawn). It ends when the queue does, whatever the clock says.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Runs the event loop until a precise timer of `ms`, started now, fires, then settles. Qt fires due
// timers in the order of their deadlines, so every timer due before that one (a delay, a debounce,
// an idle step) has fired by then however late this process runs: for checks that something does
// NOT happen, bounded by that event rather than by the wall clock.
inline void runTimersFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    settle();
}

// What `look` says when a precise timer of `ms`, started before `act` runs, fires: a timer that
// `act` starts with a delay of `ms` or longer has not fired by then however late this process runs
// (Qt sends due timers in the order of their deadlines, and `look` runs inside the first), while
// anything `act` queues or starts sooner has run. For checks that something waits its delay.
template <typename Look>
auto seenBefore(int ms, const std::function<void()>& act, Look look) -> decltype(look())
{
    decltype(look()) seen{};
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, [&] {
        seen = look();
        loop.quit();
    });
    act();
    loop.exec();
    return seen;
}

} // namespace kv::test
