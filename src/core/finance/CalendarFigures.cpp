/*
 * Builds the calendar's month grid and the figures for each day. monthCells and shiftMonth work on
 * month starts from the date helpers. dayFigures narrows the stored transactions to a window,
 * filters each one by its instant and groups them by local date, signing and converting amounts
 * the same way dayNet does.
 */
#include "core/finance/CalendarFigures.h"

#include "core/finance/FinanceDetail.h"

#include "core/finance/Money.h"
#include "core/model/DateHelpers.h"

namespace kv::calendar {
namespace {

// Six weeks of seven days: the longest month with six lead days fills 37 of them.
constexpr int kCells = 42;
constexpr int kDots = 4;

double signedValue(const AppData& data, const Transaction& tx)
{
    const double value = tx.amount * money::rate(data, tx.currency);
    // Converted at the document's rate for the currency; only expenses count negative, so a
    // transfer adds.
    return tx.type == TxType::Expense ? -value : value;
}

std::optional<QDateTime> cellFor(const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    const QDateTime start = dates::startOfDay(day);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

} // namespace

const QStringList& weekdayNames()
{
    static const QStringList names{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                   QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                   QStringLiteral("Sat")};
    return names;
}

QList<std::optional<QDateTime>> monthCells(const QDateTime& month)
{
    QList<std::optional<QDateTime>> cells;
    cells.reserve(kCells);
    const QDate first = dates::localDate(dates::startOfMonth(month));
    // With no valid first day the grid still has 42 entries, all of them empty.
    if (!first.isValid()) {
        cells.resize(kCells);
        return cells;
    }
    // QDate counts Monday as 1 and Sunday as 7; the grid starts on Sunday.
    const int lead = first.dayOfWeek() % 7;
    const int days = first.daysInMonth() > 0 ? first.daysInMonth() : 30;
    // A month starting on Friday (5) gets five lead days; one starting on Sunday (7 % 7 = 0) gets
    // none.
    for (int i = lead; i >= 1; --i)
        cells.append(cellFor(first.addDays(-i)));
    for (int i = 0; i < days; ++i)
        cells.append(cellFor(first.addDays(i)));
    // Trailing days continue from the day after the month: a 30-day month with five lead days gets
    // seven.
    QDate next = first.addDays(days);
    while (cells.size() < kCells) {
        cells.append(cellFor(next));
        next = next.addDays(1);
    }
    return cells;
}

QDateTime shiftMonth(const QDateTime& month, int months)
{
    return dates::startOfMonth(dates::addMonths(dates::startOfMonth(month), months));
}

double dayNet(const AppData& data, const QList<Transaction>& dayTransactions)
{
    double net = 0;
    for (const Transaction& tx : dayTransactions)
        net += signedValue(data, tx);
    return net;
}

QHash<QDate, DayFigures> dayFigures(const AppData& data, const QDateTime& from, const QDateTime& to)
{
    QHash<QDate, DayFigures> out;
    const qint64 lo = from.toMSecsSinceEpoch();
    const qint64 hi = to.toMSecsSinceEpoch();
    const auto [first, last] = finance_detail::NewestFirstScope::window(data.transactions, lo, hi);
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        const qint64 at = tx.date.toMSecsSinceEpoch();
        // The window only narrows the search, so each instant is still checked against the
        // half-open [from, to).
        if (at < lo || at >= hi)
            continue;
        // operator[] starts a zeroed entry the first time a local day is seen.
        DayFigures& day = out[dates::localDate(tx.date)];
        ++day.count;
        day.net += signedValue(data, tx);
        if (day.dots.size() < kDots)
            day.dots.append(tx.type);
    }
    return out;
}

} // namespace kv::calendar
