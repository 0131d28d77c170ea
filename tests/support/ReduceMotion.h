#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kv::test {

// QUORB_REDUCE_MOTION set to `value` ("1" all changes at once, "0" motion whatever the platform
// says) for the scope's lifetime.
class ReduceMotion
{
public:
    explicit ReduceMotion(const char* value)
        : m_had(qEnvironmentVariableIsSet("QUORB_REDUCE_MOTION"))
        , m_old(qgetenv("QUORB_REDUCE_MOTION"))
    {
        qputenv("QUORB_REDUCE_MOTION", value);
    }
    ~ReduceMotion()
    {
        if (m_had)
            qputenv("QUORB_REDUCE_MOTION", m_old);
        else
            qunsetenv("QUORB_REDUCE_MOTION");
    }
    ReduceMotion(const ReduceMotion&) = delete;
    ReduceMotion& operator=(const ReduceMotion&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace kv::test
