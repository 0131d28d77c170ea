/*
 * Parses and formats the dates the data file uses, with instants held as milliseconds since the
 * epoch in UTC. Text is parsed by hand on ASCII byte views: parseDay checks the calendar date,
 * parseIsoInstant adds the time and offset and converts with a civil-day count, and parseDate
 * falls back to a bare day read as local midnight through Qt. The QStringView overloads copy short
 * ASCII text into a stack buffer and reuse the byte parsers. The remaining helpers use QDateTime
 * in the context's zone to find month bounds and look-back cutoffs.
 */
#include "McpTime.h"

#include <limits>

namespace kv::mcp {

namespace {

// Reads exactly `count` ASCII digits at `pos`, or -1.
int digits(std::string_view text, size_t pos, int count)
{
    // The bounds check comes first, so a short text returns -1 instead of reading past its end;
    // for example, digits("2025", 2, 4) gives -1.
    if (pos + size_t(count) > text.size()) {
        return -1;
    }
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + size_t(i)];
        if (c < '0' || c > '9') {
            return -1;
        }
        // At most four digits are read, so the value stays below 10000 and cannot overflow.
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Day
{
    int year;
    int month;
    int day;
};

bool isLeapYear(int year)
{
    // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<Day> parseDay(std::string_view text)
{
    // yyyy-MM-dd, a day of the proleptic Gregorian calendar (there is no year 0)
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        // Only the first ten characters are examined; callers that need an exact length check it
        // themselves.
        return std::nullopt;
    }
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    // digits() returns -1 for a bad field, and these lower bounds reject it too; year 0000 also
    // fails here.
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return std::nullopt;
    }
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gets one extra day in leap years: 2024-02-29 passes and 2023-02-29 does not.
    if (day > kDaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0)) {
        return std::nullopt;
    }
    return Day{year, month, day};
}

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the previous year and a
    // leap day falls at its end. Tracing 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Floors the division for negative years, where plain integer division would round toward
    // zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Milliseconds in a day, with no leap seconds, as in Unix time.
constexpr Instant kMsPerDay = 86'400'000;

Instant localMidnight(const QDate& date, const QTimeZone& zone)
{
    return QDateTime(date, QTime(0, 0), zone).toMSecsSinceEpoch();
}

// The text as 8-bit characters when it is short ASCII (every date text is); otherwise none.
template <typename Parse>
auto asAscii(QStringView text, Parse parse) -> decltype(parse(std::string_view()))
{
    char buffer[32];
    // Text longer than the buffer cannot be a date here, since the longest accepted form has 25
    // characters, so it is refused rather than truncated.
    if (text.size() > qsizetype(sizeof buffer)) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Any non-ASCII code unit refuses the text; the nullopt converts to the parser's optional
        // result type.
        if (c > 0x7F) {
            return std::nullopt;
        }
        buffer[i] = char(c);
    }
    return parse(std::string_view(buffer, size_t(text.size())));
}

} // namespace

std::optional<Instant> parseIsoInstant(std::string_view text)
{
    // 2025-03-14T12:30:00Z or 2025-03-14T12:30:00+02:00
    if (text.size() != 20 && text.size() != 25) {
        return std::nullopt;
    }
    const std::optional<Day> date = parseDay(text.substr(0, 10));
    if (!date || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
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
        if (text[19] != 'Z') {
            return std::nullopt;
        }
    } else {
        const char sign = text[19];
        const int offHours = digits(text, 20, 2);
        const int offMinutes = digits(text, 23, 2);
        if ((sign != '+' && sign != '-') || text[22] != ':' || offHours < 0 || offMinutes < 0 || offHours > 23 ||
            offMinutes > 59) {
            return std::nullopt;
        }
        // The offset is subtracted to reach UTC: for +02:00 offsetSeconds is 7200, so 12:30 local
        // becomes 10:30Z.
        offsetSeconds = (offHours * 3600 + offMinutes * 60) * (sign == '+' ? 1 : -1);
    }
    const std::int64_t days = daysFromCivil(date->year, unsigned(date->month), unsigned(date->day));
    // For 2025-03-14T12:30:00Z this is the day count times 86,400,000 plus 45,000 seconds in
    // milliseconds.
    return days * kMsPerDay + (Instant(hour) * 3600 + Instant(minute) * 60 + second - offsetSeconds) * 1000;
}

std::optional<Instant> parseIsoInstant(QStringView text)
{
    return asAscii(text, [](std::string_view ascii) { return parseIsoInstant(ascii); });
}

std::optional<Instant> parseDate(std::string_view text, const QTimeZone& zone)
{
    // A full date-time is tried first; text that fails it falls through and is then held to the
    // bare-day length.
    if (const auto instant = parseIsoInstant(text)) {
        return instant;
    }
    // Exactly ten characters are required, so a day followed by anything, such as a time without
    // an offset, is refused.
    if (text.size() != 10) {
        return std::nullopt;
    }
    const std::optional<Day> day = parseDay(text);
    if (!day) {
        return std::nullopt;
    }
    return localMidnight(QDate(day->year, day->month, day->day), zone);
}

std::optional<Instant> parseDate(QStringView text, const QTimeZone& zone)
{
    return asAscii(text, [&zone](std::string_view ascii) { return parseDate(ascii, zone); });
}

bool isWritableInstant(Instant instant)
{
    // Computed once: midnight UTC of 0001-01-01 and of 10000-01-01, giving a half-open range.
    static const Instant first = daysFromCivil(1, 1, 1) * kMsPerDay;
    static const Instant afterLast = daysFromCivil(10000, 1, 1) * kMsPerDay;
    return instant >= first && instant < afterLast;
}

QString formatIsoInstant(const QDateTime& instant)
{
    // The format drops milliseconds. T is literal text in Qt's format string, and Z is appended
    // after the conversion to UTC.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString formatLocalDay(Instant instant, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(instant, zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::pair<Instant, Instant> monthBounds(const TimeContext& time)
{
    // Today is taken in the context's zone, not in UTC, so near midnight the month can differ from
    // the UTC month.
    const QDate today = time.now().toTimeZone(time.zone).date();
    const QDate first(today.year(), today.month(), 1);
    // The end is the first midnight of the next month, giving a half-open range; addMonths rolls
    // December into January of the next year.
    return {localMidnight(first, time.zone), localMidnight(first.addMonths(1), time.zone)};
}

Instant daysAgo(const TimeContext& time, std::int64_t days)
{
    // Beyond a few million years the calendar arithmetic leaves the representable range;
    // every stored date is then inside the window anyway.
    constexpr std::int64_t maxDays = 100'000'000;
    // Very large look-backs skip the calendar arithmetic and return the minimum, which every
    // stored date passes.
    if (days > maxDays) {
        return std::numeric_limits<Instant>::min();
    }
    // A negative `days` moves the cutoff into the future rather than the past.
    const QDateTime cutoff = time.now().toTimeZone(time.zone).addDays(-days);
    // An out-of-range result from Qt comes back invalid and is also mapped to the earliest
    // instant.
    if (!cutoff.isValid()) {
        return std::numeric_limits<Instant>::min();
    }
    return cutoff.toMSecsSinceEpoch();
}

} // namespace kv::mcp
