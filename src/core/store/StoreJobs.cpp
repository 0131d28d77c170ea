#include "core/store/StoreJobs.h"

namespace kv {

bool StoreJobs::begin(StoreJob job, const std::function<void()>& cancel)
{
    if (m_cancels.contains(job))
        return false;
    m_cancels.insert(job, cancel);
    emit runningChanged(job, true);
    return true;
}

void StoreJobs::end(StoreJob job)
{
    if (m_cancels.remove(job) > 0)
        emit runningChanged(job, false);
}

void StoreJobs::cancel(StoreJob job)
{
    // Taken out first: the cancel may end the job, and so reach end() while it runs.
    const std::function<void()> stop = m_cancels.value(job);
    if (stop)
        stop();
}

} // namespace kv
