#pragma once

#include "core/model/WorkerTask.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>

namespace kv::test {

// Holds a worker at its first check (a probe the code under test runs on its worker, installed
// with `install`) and records where that check ran. Once it is reached, a timer of interval 0 on
// the GUI thread must tick three times before the worker goes on: the window answers while the
// work is under way, or the test never ends.
class TickingGate
{
public:
    using Install = std::function<void(std::function<void()>)>;

    explicit TickingGate(Install install)
        : m_install(std::move(install))
    {
        m_install([this] { check(); });
        m_ticker.setInterval(0);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (m_reached.load() && m_releasesOnTicks && ++m_ticks == 3)
                release();
        });
        m_ticker.start();
    }
    ~TickingGate()
    {
        release();
        m_install({});
        // Nothing of a worker that outlives the test may reach the gate.
        WorkerTask::jobsPool()->waitForDone();
    }
    TickingGate(const TickingGate&) = delete;
    TickingGate& operator=(const TickingGate&) = delete;

    // Holds the worker until release() instead of until the ticks.
    void holdUntilReleased() { m_releasesOnTicks = false; }
    void release() { m_open.release(1'000'000); }

    bool reached() const { return m_reached.load(); }
    bool ranOnGuiThread() const { return m_onGuiThread.load(); }
    int ticksWhileHeld() const { return m_ticks; }

private:
    void check()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Run on the GUI thread: waiting here would wait for ourselves.
            m_onGuiThread = true;
            return;
        }
        if (m_reached.exchange(true))
            return;
        m_open.acquire();
    }

    Install m_install;
    QTimer m_ticker;
    int m_ticks = 0;
    bool m_releasesOnTicks = true;
    QSemaphore m_open;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_onGuiThread{false};
};

} // namespace kv::test
