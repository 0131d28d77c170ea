/*
 * Supplies the current time from an installed test function when one is set, else from the system
 * clock in UTC.
 */
#include "core/model/Clock.h"

namespace kv {

std::function<QDateTime()>& Clock::source()
{
    // A function-local static starts empty, so until a test installs a source, now() reads the
    // system clock.
    static std::function<QDateTime()> s;
    return s;
}

QDateTime Clock::now()
{
    const auto& s = source();
    return s ? s() : QDateTime::currentDateTimeUtc();
}

void Clock::setSourceForTesting(std::function<QDateTime()> source)
{
    Clock::source() = std::move(source);
}

} // namespace kv
