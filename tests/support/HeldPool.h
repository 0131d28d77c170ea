#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace kv::test {

// Every thread of a pool kept busy for the scope. Qt's global pool held is what a paint of the
// window finds when the pieces it handed there wait behind other work: the program's own jobs never
// run there, so they still end meanwhile (paint nothing large while it is held: Qt's raster engine
// would wait for it). The program's jobs pool held keeps a job queued until the scope ends, for a
// test of what the window does meanwhile.
class HeldPool
{
public:
    explicit HeldPool(QThreadPool* pool = QThreadPool::globalInstance())
        : m_pool(pool)
        , m_threads(m_pool->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            m_pool->start([this] {
                m_running.release();
                m_gate.acquire();
                m_left.release();
            });
        }
        m_running.acquire(m_threads);
    }
    ~HeldPool()
    {
        release();
        m_left.acquire(m_threads); // nothing of the holders outlives them
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    // Lets the pool's threads go; the jobs queued meanwhile run now.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release(m_threads);
    }

private:
    QThreadPool* m_pool;
    int m_threads;
    QSemaphore m_running;
    QSemaphore m_gate;
    QSemaphore m_left;
    bool m_released = false;
};

} // namespace kv::test
