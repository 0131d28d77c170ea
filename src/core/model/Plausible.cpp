#include "core/model/Plausible.h"

#include <algorithm>
#include <cmath>

namespace kv::plausible {

QString cappedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = std::max<qsizetype>(max, 0);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

bool isAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxAmount;
}

bool isPrice(double value)
{
    return std::isfinite(value) && value > 0 && value <= maxPrice;
}

bool isQuote(double value)
{
    return std::isfinite(value) && value >= minQuote && value <= maxQuote;
}

bool isStoredNumber(double value)
{
    static_assert(maxPrice <= maxAmount, "a price is stored within an amount's bounds");
    return isAmount(value);
}

bool isStoredRate(double value)
{
    return isQuote(value);
}

bool isRateStep(double previous, double next)
{
    if (!isQuote(next))
        return false;
    if (!isQuote(previous))
        return true;
    return next <= previous * maxRateStep && next * maxRateStep >= previous;
}

} // namespace kv::plausible
