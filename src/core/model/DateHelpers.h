#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Calendar helpers in the local time zone. Arithmetic goes through QDate so a daylight-saving change
// never moves an instant to another day. Results are UTC instants.
namespace kv::dates {

// Reads a day written exactly "yyyy-MM-dd"; the first instant of that day in the local zone.
// Anything else (other layouts, impossible dates, surrounding text) gives no value.
std::optional<QDateTime> fromYMD(const QString& text);

// First instant of the local day holding `instant`.
QDateTime startOfDay(const QDateTime& instant);
// First instant of the local day `day`.
QDateTime startOfDay(const QDate& day);
// First instant of the local month holding `instant`.
QDateTime startOfMonth(const QDateTime& instant);
// First instant of the local month after the one holding `instant`.
QDateTime startOfNextMonth(const QDateTime& instant);

// Local calendar addition that keeps the wall-clock time; a day past the end of the target month is
// clamped to its last day (31 January + 1 month = last day of February).
QDateTime addDays(const QDateTime& instant, qint64 days);
QDateTime addMonths(const QDateTime& instant, int months);
QDateTime addYears(const QDateTime& instant, int years);

// The local calendar day of `instant`.
QDate localDate(const QDateTime& instant);

} // namespace kv::dates
