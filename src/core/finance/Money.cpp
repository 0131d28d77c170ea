#include "core/finance/Money.h"

#include "core/model/Catalogues.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kv::money {
namespace {

const QString kNoFigure = QStringLiteral("\u2014"); // an em dash

// QLocale and QString::number round the exact binary value correctly but break exact ties away from
// zero. A double with more than two decimals lies exactly halfway between two cents only when it is
// an odd multiple of 1/8; those are snapped to the even cent first.
double roundTiesToEven(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 2)
        return value;
    const double scale = decimals == 0 ? 1.0 : (decimals == 1 ? 10.0 : 100.0);
    const double scaled = value * scale;
    if (std::abs(scaled) >= 4503599627370496.0) // 2^52: no fraction left
        return value;
    const double frac = scaled - std::trunc(scaled);
    if (std::abs(frac) != 0.5)
        return value;
    // `scaled` is exact here only when the product was exact; re-check on the original value.
    const double eighths = value * 8.0;
    if (eighths != std::trunc(eighths))
        return value;
    return std::nearbyint(scaled) / scale;
}

// The money text rounds like a decimal number formatter: the number's shortest decimal form (what the
// user typed, 2.675) is rounded half to even (2.68), not the binary value just below it (2.67499…).
double roundShortestDecimalToCents(double magnitude)
{
    if (!std::isfinite(magnitude) || magnitude >= 9007199254740992.0) // 2^53: no fraction left
        return magnitude;
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
    if (res.ec != std::errc())
        return magnitude;
    const std::string_view text(buf, size_t(res.ptr - buf));
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 <= 2)
        return magnitude;
    qint64 cents = 0;
    for (char c : text.substr(0, dot + 3)) {
        if (c != '.')
            cents = cents * 10 + (c - '0');
    }
    const std::string_view rest = text.substr(dot + 3);
    const bool beyondHalf =
        rest.front() > '5' || (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
    const bool tie = rest.front() == '5' && !beyondHalf;
    if (beyondHalf || (tie && (cents % 2) != 0))
        ++cents;
    return double(cents) / 100.0;
}

// A symbol written right to left (the dirham's "د.إ") turns the text around it: the amount would
// read "987,654,321.99د.إ-" in a left-to-right screen. Left-to-right marks before the sign and after
// the symbol keep the reading order sign, symbol, digits; they show as nothing.
bool writtenRightToLeft(const QString& symbol)
{
    return std::any_of(symbol.begin(), symbol.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    });
}

const QChar kLeftToRightMark(0x200E);

} // namespace

void useGroupedLocale()
{
    if (QLocale().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString format(double value, const QString& symbol)
{
    // No amount in the document is infinite, but a figure derived from one can be; a dash never
    // passes for a real sum the way "inf" or "nan" beside a currency symbol would.
    if (!std::isfinite(value))
        return symbol + kNoFigure;
    const double magnitude = roundShortestDecimalToCents(std::abs(value));
    QString digits = QLocale().toString(magnitude, 'f', 2);
    if (digits.isEmpty())
        digits = fixed(magnitude, 2);
    const bool marked = writtenRightToLeft(symbol);
    QString out;
    out.reserve(digits.size() + symbol.size() + 3);
    if (marked)
        out += kLeftToRightMark;
    if (value < 0)
        out += QLatin1Char('-');
    out += symbol;
    if (marked)
        out += kLeftToRightMark;
    out += digits;
    return out;
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return kNoFigure;
    return QString::number(roundTiesToEven(value, decimals), 'f', decimals);
}

double rate(const AppData& data, const QString& code)
{
    if (code == data.settings.baseCurrency)
        return 1.0;
    const auto it = data.fxRates.constFind(code);
    return it == data.fxRates.constEnd() ? 1.0 : it.value();
}

QString baseSymbol(const AppData& data)
{
    return Currencies::symbol(data.settings.baseCurrency);
}

} // namespace kv::money
