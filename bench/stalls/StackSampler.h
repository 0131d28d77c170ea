#pragma once

// Where the GUI thread is while it does not answer: with KV_STALLS_STACKS=<ms>, once a ping has
// waited longer than that, the GUI thread is asked for its stack every 2 ms (a signal makes it
// note where it is, computing or asleep on a lock, a semaphore or a bus call), and each action's
// report prints the stacks it was found in most often. An off-CPU profile of the waits the meters
// count, taken inside the benchmark because a shared machine allows no kernel tracing.

#include "StallMeter.h"

namespace kv::bench {

class StackSampler
{
public:
    // The wait after which sampling starts; 0 when KV_STALLS_STACKS is not set.
    static int thresholdMs();
    // On the GUI thread, before the meters start.
    static void install();
    // From another thread: the GUI thread notes its stack as soon as it can.
    static void sample();
    // The stacks noted between `from` and `to`, most frequent first, on the log.
    static void print(StallClock::time_point from, StallClock::time_point to);
};

} // namespace kv::bench
