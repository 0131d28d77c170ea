#include "McpTime.h"

#include <limits>

namespace kv::mcp {

namespace {

// Reads exactly `count` ASCII digits at `pos`, or -1.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<QDate> parseDay(QStringView text)
{
    // yyyy-MM-dd
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') {
        return std::nullopt;
    }
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

Instant localMidnight(const QDate& date, const QTimeZone& zone)
{
    return QDateTime(date, QTime(0, 0), zone).toMSecsSinceEpoch();
}

} // namespace

std::optional<Instant> parseIsoInstant(QStringView text)
{
    // 2025-03-14T12:30:00Z or 2025-03-14T12:30:00+02:00
    if (text.size() != 20 && text.size() != 25) {
        return std::nullopt;
    }
    const std::optional<QDate> date = parseDay(text.first(10));
    if (!date || text[10] != u'T' || text[13] != u':' || text[16] != u':') {
        return std::nullopt;
    }
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z') {
            return std::nullopt;
        }
    } else {
        const QChar sign = text[19];
        const int offHours = digits(text, 20, 2);
        const int offMinutes = digits(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || offHours < 0 || offMinutes < 0 || offHours > 23 ||
            offMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (offHours * 3600 + offMinutes * 60) * (sign == u'+' ? 1 : -1);
    }
    const QDateTime utc(*date, QTime(hour, minute, second), Qt::UTC);
    return utc.toMSecsSinceEpoch() - Instant(offsetSeconds) * 1000;
}

std::optional<Instant> parseDate(QStringView text, const QTimeZone& zone)
{
    if (const auto instant = parseIsoInstant(text)) {
        return instant;
    }
    if (text.size() != 10) {
        return std::nullopt;
    }
    const std::optional<QDate> date = parseDay(text);
    if (!date) {
        return std::nullopt;
    }
    return localMidnight(*date, zone);
}

QString formatIsoInstant(const QDateTime& instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString formatLocalDay(Instant instant, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(instant, zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::pair<Instant, Instant> monthBounds(const TimeContext& time)
{
    const QDate today = time.now().toTimeZone(time.zone).date();
    const QDate first(today.year(), today.month(), 1);
    return {localMidnight(first, time.zone), localMidnight(first.addMonths(1), time.zone)};
}

Instant daysAgo(const TimeContext& time, std::int64_t days)
{
    // Beyond a few million years the calendar arithmetic leaves the representable range;
    // every stored date is then inside the window anyway.
    constexpr std::int64_t maxDays = 100'000'000;
    if (days > maxDays) {
        return std::numeric_limits<Instant>::min();
    }
    const QDateTime cutoff = time.now().toTimeZone(time.zone).addDays(-days);
    if (!cutoff.isValid()) {
        return std::numeric_limits<Instant>::min();
    }
    return cutoff.toMSecsSinceEpoch();
}

} // namespace kv::mcp
