#pragma once

#include "core/model/AppData.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// Figures of the calendar's month grid and day panel. Day arithmetic runs on local calendar dates, so
// a daylight-saving change never moves a cell to another day.
namespace kv::calendar {

// The weekday header: always Sunday first and always these words, whatever the locale.
const QStringList& weekdayNames();

// The 42 entries of the grid for the month holding `month`: the lead days of the previous month back
// to the Sunday, the month's days, then following days up to 42. Each is the first instant of its
// local day; a day the calendar cannot represent is no value.
QList<std::optional<QDateTime>> monthCells(const QDateTime& month);

// First instant of the month `months` away from the one holding `month`.
QDateTime shiftMonth(const QDateTime& month, int months);

// The day net: income and transfers add, expenses subtract, each at its currency's rate. Splits play
// no part.
double dayNet(const AppData& data, const QList<Transaction>& dayTransactions);

// One day's figures for its cell: how many transactions, the net and the types of the first four in
// stored order (one dot each).
struct DayFigures
{
    int count = 0;
    double net = 0;
    QList<TxType> dots;

    bool operator==(const DayFigures&) const = default;
};

// Figures of every local day in [from, to) that has a transaction, in one pass over the document.
QHash<QDate, DayFigures> dayFigures(const AppData& data, const QDateTime& from, const QDateTime& to);

} // namespace kv::calendar
