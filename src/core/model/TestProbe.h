#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <utility>

namespace kv {

// A test seam that code runs at one chosen point, often on a worker: a test installs a function
// there (null removes it) to hold the work or note the thread it runs on. Read and replaced under
// a lock, since the two sides run on different threads.
class TestProbe
{
public:
    void set(std::function<void()> probe)
    {
        QMutexLocker lock(&m_mutex);
        m_probe = std::move(probe);
    }
    // A copy, so the probe runs outside the lock and may be replaced meanwhile.
    std::function<void()> get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_probe;
    }
    void run() const
    {
        if (const std::function<void()> probe = get())
            probe();
    }

private:
    mutable QMutex m_mutex;
    std::function<void()> m_probe;
};

} // namespace kv
