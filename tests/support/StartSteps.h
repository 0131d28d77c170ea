#pragma once

#include "EventLoop.h"

#include "gui/shell/StartUp.h"

namespace kv::test {

// Runs the event loop until the start has reached `step` (or one after it); says whether it did.
inline bool waitForStep(const StartUp& start, StartStep step)
{
    return waitUntil([&] { return start.hasReached(step); });
}

} // namespace kv::test
