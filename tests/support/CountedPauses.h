#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::test {

// Stands in for the sleep of `Lock` (the data-file lock of the application or of QuorbMCP) between
// two looks at a taken lock: it counts the looks that found the lock taken, notes the longest and
// the total sleep asked for, and runs `atLook` before the sleep of each look with its number, so a
// test lets the lock go, or takes it back, between two looks of the waiter. When the lock is taken
// is then told by the looks, never by the clock.
template <typename Lock>
class CountedPauses
{
public:
    explicit CountedPauses(std::function<void(int)> atLook = {})
        : m_atLook(std::move(atLook))
    {
        Lock::setPauseForTesting([this](std::chrono::milliseconds step) {
            int look = 0;
            {
                const std::lock_guard lock(m_mutex);
                look = ++m_looks;
                m_longest = std::max(m_longest, step);
                m_total += step;
            }
            if (m_atLook)
                m_atLook(look);
            std::this_thread::sleep_for(step);
        });
    }
    ~CountedPauses() { Lock::setPauseForTesting({}); }
    CountedPauses(const CountedPauses&) = delete;
    CountedPauses& operator=(const CountedPauses&) = delete;

    int looks() const
    {
        const std::lock_guard lock(m_mutex);
        return m_looks;
    }
    std::chrono::milliseconds longest() const
    {
        const std::lock_guard lock(m_mutex);
        return m_longest;
    }
    std::chrono::milliseconds total() const
    {
        const std::lock_guard lock(m_mutex);
        return m_total;
    }

private:
    std::function<void(int)> m_atLook;
    mutable std::mutex m_mutex;
    int m_looks = 0;
    std::chrono::milliseconds m_longest{0};
    std::chrono::milliseconds m_total{0};
};

} // namespace kv::test
