#pragma once

#include <QString>

namespace kv::mcp::bounds {

// The application's own bounds, kept here too: at the server's doors (the write tools' arguments)
// and wherever it reads the data file, so both programs take and leave out the same values. The
// server shares no source with the application; these are the same figures.

// The largest magnitude of an amount, balance, limit or saved total: that of the money fields.
inline constexpr double maxAmount = 1e12;
// The range of an exchange rate (the value of one unit in the base currency).
inline constexpr double minRate = 1e-9;
inline constexpr double maxRate = 1e9;
// The longest text a field takes where text comes in (imports, the write tools), in UTF-16 code
// units as the application counts it (an emoji takes two). The application shows a longer text of
// the data file shortened, and so do the listings.
inline constexpr qsizetype maxTextChars = 4000;

// Finite and at most maxAmount in magnitude.
bool isAmount(double value);
// Finite and within [minRate, maxRate].
bool isRate(double value);
// A rate the data file may hold: exactly 0 (a currency whose rate is 0 converts to 0) or a rate.
// Anything else (negative, beyond either end of the range) cannot be used and is left out alone.
bool isStoredRate(double value);
// `text` itself when it has at most maxTextChars code units, else its start and "…" within them,
// never cutting a character in two.
QString shownText(QString text);

} // namespace kv::mcp::bounds
