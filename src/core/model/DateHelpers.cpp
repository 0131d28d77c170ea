/*
 * Implements the local-zone calendar helpers: texts and instants are turned into local QDates, the
 * calendar step is done on the QDate, and the result goes back as a UTC QDateTime. For the add
 * functions, withLocalDate does that return, keeping the wall-clock time and handling times that
 * do not exist on the target day.
 */
#include "core/model/DateHelpers.h"

namespace kv::dates {
namespace {

int digit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') ? int(u - u'0') : -1;
}

// Parses exactly `count` ASCII digits at `pos`, or -1.
int number(const QString& text, int pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // Callers must keep pos + count within text; fromYMD checks the length first.
        const int d = digit(text.at(pos + i));
        if (d < 0)
            return -1;
        value = value * 10 + d;
    }
    return value;
}

} // namespace

std::optional<QDateTime> fromYMD(const QString& text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const int year = number(text, 0, 4);
    const int month = number(text, 5, 2);
    const int day = number(text, 8, 2);
    // A month or day of 0 passes here and is refused by QDate's validity check, as is 30 February.
    if (year < 1 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return startOfDay(date);
}

QDate localDate(const QDateTime& instant)
{
    return instant.toLocalTime().date();
}

QDateTime startOfDay(const QDate& day)
{
    return day.startOfDay(Qt::LocalTime).toUTC();
}

QDateTime startOfDay(const QDateTime& instant)
{
    return startOfDay(localDate(instant));
}

QDateTime startOfMonth(const QDateTime& instant)
{
    const QDate d = localDate(instant);
    return startOfDay(QDate(d.year(), d.month(), 1));
}

QDateTime startOfNextMonth(const QDateTime& instant)
{
    const QDate d = localDate(instant);
    // Starts from day 1, so no clamping applies; the month after December is January of the
    // following year.
    return startOfDay(QDate(d.year(), d.month(), 1).addMonths(1));
}

namespace {

QDateTime withLocalDate(const QDateTime& instant, const QDate& date)
{
    const QDateTime local = instant.toLocalTime();
    const QDateTime moved(date, local.time(), Qt::LocalTime);
    if (moved.isValid())
        return moved.toUTC();
    // The wall-clock time falls into a daylight-saving gap (02:30 on a spring-forward day): like a
    // calendar, move it forward by the gap, reading it with the offset in force before the change.
    const int offsetBefore = QDateTime(date.addDays(-1), local.time(), Qt::LocalTime).offsetFromUtc();
    // For example, with +01:00 in force before the change, 02:30 reads as 02:30 UTC minus 3600 s,
    // which is 01:30 UTC, shown as 03:30 after the clocks move.
    return QDateTime(date, local.time(), Qt::UTC).addSecs(-offsetBefore);
}

} // namespace

QDateTime addDays(const QDateTime& instant, qint64 days)
{
    return withLocalDate(instant, localDate(instant).addDays(days));
}

QDateTime addMonths(const QDateTime& instant, int months)
{
    return withLocalDate(instant, localDate(instant).addMonths(months));
}

QDateTime addYears(const QDateTime& instant, int years)
{
    return withLocalDate(instant, localDate(instant).addYears(years));
}

} // namespace kv::dates
