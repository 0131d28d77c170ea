#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace kv::test {

// Every thread of Qt's global pool kept busy for the scope, as when a paint of the window waits for
// the pieces it handed to that pool. The program's own jobs never run there, so they still end
// meanwhile. Paint nothing large while it is held: Qt's raster engine would wait for the pool.
class HeldGlobalPool
{
public:
    HeldGlobalPool()
        : m_pool(QThreadPool::globalInstance())
        , m_threads(m_pool->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            m_pool->start([this] {
                m_running.release();
                m_gate.acquire();
            });
        }
        m_running.acquire(m_threads);
    }
    ~HeldGlobalPool()
    {
        m_gate.release(m_threads);
        m_pool->waitForDone();
    }
    HeldGlobalPool(const HeldGlobalPool&) = delete;
    HeldGlobalPool& operator=(const HeldGlobalPool&) = delete;

private:
    QThreadPool* m_pool;
    int m_threads;
    QSemaphore m_running;
    QSemaphore m_gate;
};

} // namespace kv::test
