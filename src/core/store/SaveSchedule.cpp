#include "core/store/SaveSchedule.h"

#include <utility>

namespace kv {

namespace {

// How many save delays a save waits before it is tried again after another writer held the lock.
constexpr int kRetryAfterDelays = 5;

} // namespace

SaveSchedule::SaveSchedule(int delayMs, const std::function<void()>& save, const std::function<void()>& retry)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    QObject::connect(&m_delay, &QTimer::timeout, &m_delay, save);
    m_retry.setSingleShot(true);
    m_retry.setInterval(delayMs * kRetryAfterDelays);
    QObject::connect(&m_retry, &QTimer::timeout, &m_retry, retry);
}

void SaveSchedule::stop()
{
    m_delay.stop();
    m_retry.stop();
}

bool SaveSchedule::resume()
{
    m_paused = false;
    return std::exchange(m_saveOnResume, false);
}

bool SaveSchedule::heldByPause()
{
    if (m_paused)
        m_saveOnResume = true;
    return m_paused;
}

} // namespace kv
