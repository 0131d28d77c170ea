#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {

// A FIFO at `path` for tests of code that must never open one and wait. Should a reader block on
// it after all, the guard sets it free after `patience` (by opening and closing the writing end),
// so the test fails on `rescued()` instead of hanging.
class FifoGuard
{
public:
    explicit FifoGuard(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_watch = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, patience, [this] { return m_stopping; }))
                return;
            // A blocked reader holds the reading end open, so a writer that does not wait succeeds.
            while (!m_stopping) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_rescued = true;
                    ::close(fd);
                }
                m_done.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopping; });
            }
        });
    }
    ~FifoGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_done.notify_all();
        m_watch.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return m_made; }
    // True when a reader had blocked on the FIFO and had to be set free.
    bool rescued() const { return m_rescued; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_rescued{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopping = false;
    std::thread m_watch;
};

} // namespace kv::test
