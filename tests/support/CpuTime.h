#pragma once

#include <QtGlobal>

#include <chrono>
#include <time.h>

namespace kv::test {

// Processor time of the calling thread: unlike the wall clock it does not grow when a loaded machine
// leaves the test waiting for a processor, so a bound on it tells linear work from quadratic work
// whatever else the machine is doing.
inline std::chrono::milliseconds threadCpuTime()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// Processor time of the whole process, every thread counted: for work a library or a worker does
// on threads of its own.
inline std::chrono::milliseconds processCpuTime()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// A bound on processor time for work the sanitizers slow down threefold or more: what separates
// linear from quadratic work in a normal build would fail a sound one in the sanitizer build.
inline qint64 cpuBudgetMs(qint64 normalBuildMs)
{
#ifdef KV_SANITIZED
    return normalBuildMs * 3;
#else
    return normalBuildMs;
#endif
}

} // namespace kv::test
