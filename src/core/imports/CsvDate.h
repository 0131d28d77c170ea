#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv::CSV {

// Reads a date written in one of the common spreadsheet and bank forms, or a spreadsheet serial
// day number. The text is taken as it is (no trimming). Dates without a time are local midnight.
// A date whose instant the data file cannot hold (see isStorableInstant) is no date.
std::optional<QDateTime> parseDate(const QString& text);

// True when the instant lies in the years 1 to 9999 in UTC, the instants the data file holds. One
// instant outside them would make every save of the document fail.
bool isStorableInstant(const QDateTime& instant);

// True when the whole text is a plain decimal number in C syntax: optional sign, digits with at
// most one point (digits on at least one side), optional exponent. No spaces, words or hex.
bool isDecimalNumber(const QString& text);

// The value of a decimal number text, only when it is one and finite.
std::optional<double> parseDecimal(const QString& text);

} // namespace kv::CSV
