#pragma once

#include "ScopedEnv.h"

namespace kv::test {

// QUORB_REDUCE_MOTION set to `value` ("1" all changes at once, "0" motion whatever the platform
// says) for the scope's lifetime.
class ReduceMotion
{
public:
    explicit ReduceMotion(const char* value)
        : m_env("QUORB_REDUCE_MOTION", value)
    {
    }

private:
    ScopedEnv m_env;
};

} // namespace kv::test
