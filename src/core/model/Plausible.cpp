#include "core/model/Plausible.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace kv::plausible {

QString cappedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    if (max <= 0)
        return {};
    // Whether a character ends at `max` depends on what comes before it and on the one character
    // after it, whose two units the finder is given; the rest of a long text is never looked at.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(max + 2));
    finder.setPosition(max);
    const qsizetype cut = finder.isAtBoundary() ? max : finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(cut, 0));
}

CappedEdit cappedEdit(const QString& before, const QString& after, qsizetype max)
{
    if (after.size() <= max)
        return {after, -1};
    // The edit replaced what lies between the start and the end the two texts share: a key, a paste
    // or a drop put in `after`'s middle part. Only that part gives way, never a half of a pair.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before.at(start) == after.at(start))
        ++start;
    if (start > 0 && after.at(start - 1).isHighSurrogate())
        --start;
    qsizetype end = 0;
    while (end < shorter - start && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
        ++end;
    if (end > 0 && after.at(after.size() - end).isLowSurrogate())
        --end;
    const qsizetype room = max - start - end;
    if (room < 0) {
        const QString kept = cappedText(after, max);
        return {kept, kept.size()};
    }
    const QString inserted = cappedText(after.mid(start, after.size() - start - end), room);
    return {after.left(start) + inserted + after.right(end), start + inserted.size()};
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
