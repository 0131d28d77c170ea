/*
 * Derives values for the planning records: a budget's label, the string forms and full lists of
 * recurrence frequencies and wish priorities (taken from the shared tables in detail), a savings
 * goal's months left, and hashes. Each hash takes every field that the record's defaulted
 * operator== compares, so equal records hash equally.
 */
#include "core/model/Planning.h"

#include "core/model/DateHelpers.h"
#include "core/model/EnumStrings.h"
#include "core/model/HashHelpers.h"

#include <algorithm>

namespace kv {
QString Budget::label() const
{
    // A budget without a subcategory is labelled by its category alone, e.g. "Food"; otherwise it
    // reads "Food › Groceries".
    if (subcategory.isEmpty())
        return category;
    return category + QStringLiteral(" \u203A ") + subcategory;
}

QString toString(RecurFrequency frequency)
{
    return detail::kFrequencies.toString(frequency);
}

std::optional<RecurFrequency> recurFrequencyFromString(const QString& text)
{
    return detail::kFrequencies.fromString(text);
}

const QList<RecurFrequency>& allRecurFrequencies()
{
    // Built on the first call and then shared, so the returned reference stays valid for the rest
    // of the program.
    static const QList<RecurFrequency> all = detail::kFrequencies.all();
    return all;
}

QString toString(WishPriority priority)
{
    return detail::kPriorities.toString(priority);
}

std::optional<WishPriority> wishPriorityFromString(const QString& text)
{
    return detail::kPriorities.fromString(text);
}

const QList<WishPriority>& allWishPriorities()
{
    static const QList<WishPriority> all = detail::kPriorities.all();
    return all;
}

std::optional<qint64> SavingsGoal::monthsRemaining() const
{
    if (!targetDate)
        return std::nullopt;
    const QDateTime today = dates::startOfDay(Clock::now());
    const QDateTime target = *targetDate;
    // A target at or before the start of today counts as reached.
    if (target <= today)
        return 0;

    // Whole calendar months from the start of today, then the whole days left over; a remaining
    // part of a day does not count.
    const QDate from = dates::localDate(today);
    const QDate to = dates::localDate(target);
    // The month difference from the calendar fields can overshoot the target. From 31 Jan to 15
    // Mar gives 2, but 31 Jan plus 2 months is 31 Mar, so the loop steps back to 1. That leaves 28
    // Feb plus 15 days.
    qint64 months = (qint64(to.year()) - from.year()) * 12 + (to.month() - from.month());
    while (months > 0 && dates::startOfDay(from.addMonths(int(months))) > target)
        --months;
    const QDate afterMonths = from.addMonths(int(months));
    qint64 days = afterMonths.daysTo(to);
    while (days > 0 && dates::startOfDay(afterMonths.addDays(days)) > target)
        --days;
    // Leftover days round up to a month, giving 2 above; a target later today gives 0 months and 0
    // days, and the floor makes it 1.
    return std::max<qint64>(1, months + (days > 0 ? 1 : 0));
}

size_t qHash(const Budget& b, size_t seed)
{
    return qHashMulti(seed, b.id, b.category, b.subcategory, b.monthlyLimit, b.note, b.rollover);
}

size_t qHash(const RecurringRule& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.name, r.amount, r.type, r.category, r.frequency, r.nextDate, r.enabled);
}

size_t qHash(const WishlistItem& w, size_t seed)
{
    seed = qHashMulti(seed, w.id, w.name, w.price, w.saved, w.currency, w.priority);
    seed = detail::hashOptional(w.targetDate, seed);
    return qHashMulti(seed, w.url, w.note, w.image, w.desc);
}

size_t qHash(const SavingsGoal& g, size_t seed)
{
    seed = qHashMulti(seed, g.id, g.name, g.target, g.saved, g.currency);
    seed = detail::hashOptional(g.targetDate, seed);
    return qHashMulti(seed, g.recurring, g.desc);
}

} // namespace kv
