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

// Processor time of the whole process, every thread of it: for work a test hands to a worker.
inline std::chrono::milliseconds processCpuTime()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

} // namespace kv::test
