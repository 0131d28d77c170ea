#include "finance/Money.h"

#include "model/Catalogues.h"

#include <QLocale>

#include <cmath>

namespace kv::money {
namespace {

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

} // namespace

QString format(double value, const QString& symbol)
{
    const double magnitude = roundTiesToEven(std::abs(value), 2);
    QString digits = QLocale().toString(magnitude, 'f', 2);
    if (digits.isEmpty())
        digits = fixed(magnitude, 2);
    QString out;
    out.reserve(digits.size() + symbol.size() + 1);
    if (value < 0)
        out += QLatin1Char('-');
    out += symbol;
    out += digits;
    return out;
}

QString fixed(double value, int decimals)
{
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
