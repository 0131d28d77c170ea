/*
 * Checks amounts and rates against the shared bounds and shortens long text to fit maxTextChars.
 */
#include "Bounds.h"

#include <cmath>

namespace kv::mcp::bounds {

bool isAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxAmount;
}

bool isRate(double value)
{
    return std::isfinite(value) && value >= minRate && value <= maxRate;
}

bool isStoredRate(double value)
{
    return value == 0 || isRate(value);
}

QString shownText(QString text)
{
    if (text.size() <= maxTextChars) {
        return text;
    }
    qsizetype keep = maxTextChars - 1;
    // Keeps room for the ellipsis and drops a high surrogate whose low half would be cut off.
    if (text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate()) {
        --keep;
    }
    text.truncate(keep);
    text.append(QChar(0x2026));
    return text;
}

} // namespace kv::mcp::bounds
