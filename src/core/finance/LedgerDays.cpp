#include "core/finance/LedgerDays.h"

#include <ctime>
#include <limits>

namespace kv {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// Offsets from UTC only change at instants that fall on a half hour of UTC (daylight-saving rules
// of every zone with a non-whole-hour offset included), so one lookup per half hour is exact.
constexpr qint64 kOffsetBucketMs = 1800000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

LedgerDays::LedgerDays()
    : m_lastBucket(std::numeric_limits<qint64>::min())
{
    // Local time is the C library's, as Qt's own conversions use it; read the zone once here
    // rather than on every conversion.
    tzset();
}

qint64 LedgerDays::dayOf(const QUuid& id, qint64 ms)
{
    auto it = m_days.find(id);
    if (it != m_days.end() && it->ms == ms)
        return it->day;
    const qint64 day = localDay(ms);
    if (it != m_days.end())
        *it = Entry{ms, day};
    else
        m_days.insert(id, Entry{ms, day});
    return day;
}

qint64 LedgerDays::localDay(qint64 ms)
{
    const qint64 bucket = floorDiv(ms, kOffsetBucketMs);
    if (bucket != m_lastBucket) {
        m_lastOffset = offsetSeconds(bucket);
        m_lastBucket = bucket;
    }
    return floorDiv(ms + qint64(m_lastOffset) * 1000, kMsPerDay) + kJulianDayOfEpoch;
}

int LedgerDays::offsetSeconds(qint64 bucket)
{
    const auto found = m_offsets.constFind(bucket);
    if (found != m_offsets.constEnd())
        return *found;
    const time_t seconds = time_t(floorDiv(bucket * kOffsetBucketMs, 1000));
    struct tm local = {};
    const int offset = localtime_r(&seconds, &local) ? int(local.tm_gmtoff) : 0;
    m_offsets.insert(bucket, offset);
    return offset;
}

void LedgerDays::trim(qsizetype live)
{
    if (m_days.size() > 2 * live + 1024)
        m_days.clear();
}

} // namespace kv
