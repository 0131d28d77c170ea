#pragma once

#include "core/model/AppData.h"

#include <QString>

// The one money text of the application and the conversion factor every total rests on.
namespace kv::money {

// "-" for a value below zero (a negative zero is not), then the symbol, then the absolute value
// grouped by the default QLocale with exactly two decimals, ties rounded half to even. A value that
// is not finite is the symbol and an em dash, never "inf" or "nan". With a symbol written right to
// left, a left-to-right mark (U+200E) leads the text and follows the symbol, so it reads in that
// order on screen.
QString format(double value, const QString& symbol);

// Money is always shown grouped: under the C/POSIX locale (which has no grouping) the default
// locale becomes US English. Any other locale is left alone. The store calls it at start.
void useGroupedLocale();

// printf-style fixed notation ("%.2f", "%.0f"): no grouping, a full stop as decimal point, a leading
// "-" for negative values, exact ties rounded half to even. Independent of the process locale. A
// value that is not finite is an em dash.
QString fixed(double value, int decimals);

// Base-currency value of one unit of `code`: 1 for the base currency, else the stored rate (0
// included), else 1.
double rate(const AppData& data, const QString& code);

// `symbol` of the base currency, as the money texts of converted totals use it.
QString baseSymbol(const AppData& data);

} // namespace kv::money
