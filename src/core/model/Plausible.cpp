#include "core/model/Plausible.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace kv::plausible {

namespace {

// At most `room` units of `text`, cut between whole characters. A first character longer than
// `bound` (a letter followed by thousands of accents) can never be kept whole in a field of that
// bound: what fits of it is kept, cut between code points, rather than the field left empty.
QString cutToRoom(const QString& text, qsizetype room, qsizetype bound)
{
    if (text.size() <= room)
        return text;
    if (room <= 0)
        return {};
    // Whether a character ends at `room` depends on what comes before it and on the one character
    // after it, whose two units the finder is given; the rest of a long text is never looked at.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(room + 2));
    finder.setPosition(room);
    const qsizetype cut = finder.isAtBoundary() ? room : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    if (cut > 0)
        return text.left(cut);
    QTextBoundaryFinder first(QTextBoundaryFinder::Grapheme, text.left(bound + 2));
    if (first.toNextBoundary() <= bound)
        return {}; // it fits whole where there is room for it
    qsizetype at = room;
    if (text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        --at;
    return text.left(at);
}

} // namespace

QString cappedText(const QString& text, qsizetype max)
{
    return cutToRoom(text, max, max);
}

QString cappedInsert(const QString& inserted, qsizetype room, qsizetype max)
{
    return cutToRoom(inserted, room, max);
}

CappedEdit cappedEdit(const QString& before, const QString& after, qsizetype max, qsizetype cursor)
{
    if (after.size() <= max)
        return {after, -1};
    // The edit replaced what lies between a start and an end the two texts share: a key, a paste or
    // a drop put in `after`'s middle part. Where the field tells where its cursor stands after the
    // edit, what it put in ends there: a paste whose last letters happen to match what followed the
    // selection it replaced is still cut at its own end, never taken for the text around it.
    const bool cursorKnown =
        cursor >= 0 && cursor <= after.size() && after.size() - cursor <= before.size() &&
        QStringView(after).last(after.size() - cursor) == QStringView(before).last(after.size() - cursor);
    const qsizetype shorter = std::min(before.size(), after.size());
    // Text after the cursor is text the edit left as it was.
    const qsizetype tail = cursorKnown ? after.size() - cursor : 0;
    qsizetype start = 0;
    while (start < shorter - tail && before.at(start) == after.at(start))
        ++start;
    if (start > 0 && after.at(start - 1).isHighSurrogate())
        --start;
    qsizetype end = tail;
    if (!cursorKnown) {
        while (end < shorter - start && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
            ++end;
        if (end > 0 && after.at(after.size() - end).isLowSurrogate())
            --end;
    }
    const qsizetype room = max - start - end;
    if (room < 0) {
        const QString kept = cappedText(after, max);
        return {kept, kept.size()};
    }
    const QString inserted = cutToRoom(after.mid(start, after.size() - start - end), room, max);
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
    return value == 0 || isQuote(value);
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
