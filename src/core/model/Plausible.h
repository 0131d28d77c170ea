#pragma once

#include <QString>
#include <QtGlobal>

// Bounds for numbers that come from outside (files, replies of services, AI answers). A finite but
// absurd value (1e308, or a quote of 1e-307 whose inverse is 1e307) would pass a finiteness check
// and still overflow every total it enters; these bounds keep each value, and any sum of them, far
// from that.
namespace kv::plausible {

// The largest magnitude of an amount, the same limit the money field of the forms has.
inline constexpr double maxAmount = 1e12;
// The largest price of one unit of a holding.
inline constexpr double maxPrice = 1e12;
// Exchange-rate quotes (units of a currency per unit of the base) and the rates stored from them
// (their inverses) both lie within [minQuote, maxQuote].
inline constexpr double minQuote = 1e-9;
inline constexpr double maxQuote = 1e9;
// How far a fetched rate may move from the one already stored before it is taken for a fault of
// the reply rather than a market move.
inline constexpr double maxRateStep = 1000;

// The longest text one field keeps where text comes in (imports, QuorbMCP, the data file). Real
// payees, notes and names are far shorter; a longer text costs every page that lays it out.
inline constexpr qsizetype maxTextChars = 4000;

// `text` cut to at most `max` characters, never between the two halves of a surrogate pair.
QString cappedText(const QString& text, qsizetype max = maxTextChars);

// Finite and at most maxAmount in magnitude.
bool isAmount(double value);
// Finite, above zero and at most maxPrice.
bool isPrice(double value);
// Finite and within [minQuote, maxQuote].
bool isQuote(double value);
// A number a record of the data file may hold: amounts, balances, limits, targets, prices and
// quantities all come in through fields bounded like an amount (a price not yet fetched is 0).
bool isStoredNumber(double value);
// A value of the exchange-rate table: the inverse of a quote, so a quote itself.
bool isStoredRate(double value);
// `next` may replace `previous`: a usable quote that moves by at most maxRateStep either way. A
// previous value that is not itself a usable quote sets no limit.
bool isRateStep(double previous, double next);

} // namespace kv::plausible
