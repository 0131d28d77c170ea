#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace kv::mcp {

// "Now" and the user's zone, injectable so tests can pin both.
struct TimeContext
{
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    QTimeZone zone = QTimeZone::systemTimeZone();

    static TimeContext fixed(const QDateTime& instant, const QTimeZone& zone)
    {
        TimeContext context;
        context.now = [instant] { return instant; };
        context.zone = zone;
        return context;
    }
};

// Instants are handled as milliseconds since the epoch, UTC.
using Instant = std::int64_t;

// Internet date-time: yyyy-MM-ddTHH:mm:ss followed by Z or a signed hh:mm offset; nothing else.
std::optional<Instant> parseIsoInstant(QStringView text);
std::optional<Instant> parseIsoInstant(std::string_view text);
// The ISO form first, else a bare yyyy-MM-dd read as local midnight in the zone.
std::optional<Instant> parseDate(QStringView text, const QTimeZone& zone);
std::optional<Instant> parseDate(std::string_view text, const QTimeZone& zone);
// Whether the instant's UTC form has a four-digit year (1 to 9999), the only years the data file holds.
bool isWritableInstant(Instant instant);
// yyyy-MM-ddTHH:mm:ssZ in UTC, whole seconds.
QString formatIsoInstant(const QDateTime& instant);
// yyyy-MM-dd of the instant in the zone.
QString formatLocalDay(Instant instant, const QTimeZone& zone);
// Start of the current month and of the next one, in the zone.
std::pair<Instant, Instant> monthBounds(const TimeContext& time);
// The current moment minus `days` calendar days in the zone (same local time of day);
// the earliest representable instant when the result is out of range.
Instant daysAgo(const TimeContext& time, std::int64_t days);

} // namespace kv::mcp
