#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kv::test {

// Switches the process time zone for one scope.
class ScopedZone
{
public:
    explicit ScopedZone(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ScopedZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace kv::test
