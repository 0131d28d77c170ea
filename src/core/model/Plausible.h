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

// The longest text one field keeps where text comes in (the editors, imports, QuorbMCP, the data
// file), in UTF-16 units (QString::size), as every one of them counts it. Real payees, notes and
// names are far shorter; a longer text costs every page that lays it out.
inline constexpr qsizetype maxTextChars = 4000;

// `text` cut to at most `max` UTF-16 units between two whole characters, as a reader sees them: never
// inside a surrogate pair, nor between a letter and its accents, an emoji and its skin tone or the
// parts of a flag or of a ZWJ sequence. Every bounded text is cut here. The one exception is a first
// character longer than `max` by itself (a letter with thousands of combining accents): it could
// never be kept whole, so what fits of it is kept, cut between code points, never an empty text.
QString cappedText(const QString& text, qsizetype max = maxTextChars);

// What of `inserted`, put into a text of bound `max`, fits in the `room` the rest of the text leaves:
// cut as cappedText cuts, a character that could fit whole elsewhere left out whole.
QString cappedInsert(const QString& inserted, qsizetype room, qsizetype max = maxTextChars);

// What an edit that turned `before` into `after` keeps within `max` UTF-16 units: `after` where it
// fits, else `before` with what the edit put in (a key, a paste, a drop, a new text) cut by
// cappedInsert to the room the rest leaves, and the cursor after what was kept of it. `cursor` is
// where the edit left the cursor in `after`, the end of what it put in (-1 when not known: the part
// the two texts do not share is taken for what it put in). A text that was already longer than
// `max` is cut by cappedText as a whole.
struct CappedEdit
{
    QString text;
    qsizetype cursor = -1; // -1 where `after` fits as it is
};
CappedEdit cappedEdit(const QString& before, const QString& after, qsizetype max = maxTextChars, qsizetype cursor = -1);

// Finite and at most maxAmount in magnitude.
bool isAmount(double value);
// Finite, above zero and at most maxPrice.
bool isPrice(double value);
// Finite and within [minQuote, maxQuote].
bool isQuote(double value);
// A number a record of the data file may hold: amounts, balances, limits, targets, prices and
// quantities all come in through fields bounded like an amount (a price not yet fetched is 0).
bool isStoredNumber(double value);
// A value of the exchange-rate table: the inverse of a quote, so a quote itself, or exactly 0 (an
// entry of 0 is a rate the table may hold: its currency converts to nothing). The program itself
// never stores a 0 from a fetch or a form; a file may hold one, and both programs keep it.
bool isStoredRate(double value);
// `next` may replace `previous`: a usable quote that moves by at most maxRateStep either way. A
// previous value that is not itself a usable quote sets no limit.
bool isRateStep(double previous, double next);

} // namespace kv::plausible
