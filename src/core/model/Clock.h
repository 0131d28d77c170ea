#pragma once

#include <QDateTime>

#include <functional>

namespace kv {

// The one source of "now" for core code, so tests can pin time.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().toLocalTime().date(); }

    // Tests install a fixed or stepping clock; an empty function restores the system clock.
    static void setSourceForTesting(std::function<QDateTime()> source);

private:
    static std::function<QDateTime()>& source();
};

// Pins the clock for the lifetime of a test scope.
class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime& fixed)
    {
        Clock::setSourceForTesting([fixed] { return fixed; });
    }
    ~ScopedClock() { Clock::setSourceForTesting({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace kv
