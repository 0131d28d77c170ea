#pragma once

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

struct Totals
{
    double income = 0;
    double expenses = 0;

    bool operator==(const Totals&) const = default;
};

struct CategoryTotal
{
    QString category;
    double total = 0;

    bool operator==(const CategoryTotal&) const = default;
};

struct MonthlyHistoryEntry
{
    QDateTime month; // first instant of the local month
    double income = 0;
    double expenses = 0;

    bool operator==(const MonthlyHistoryEntry&) const = default;
};

struct HistoryEntry
{
    QDateTime date; // bucket start
    double income = 0;
    double expenses = 0;

    bool operator==(const HistoryEntry&) const = default;
};

struct SeriesPoint
{
    QDateTime date;
    double total = 0;

    bool operator==(const SeriesPoint&) const = default;
};

struct CategorySeries
{
    QString key;
    QList<SeriesPoint> value;

    bool operator==(const CategorySeries&) const = default;
};

// Calendar unit of the report buckets.
enum class CalendarUnit
{
    Day,
    Week,
    Month,
    Year,
};

// Income, expense and category figures of periods, in the base currency. Transfers never count;
// windows are half-open [start, end); months are local calendar months.
class PeriodFigures
{
public:
    PeriodFigures() = delete;

    // `instant` moved by `count` units in the local calendar, keeping the wall-clock time.
    static QDateTime addUnits(const QDateTime& instant, CalendarUnit unit, int count);

    static QList<Transaction> transactionsInMonthOf(const AppData& data, const QDateTime& date);
    static QList<Transaction> transactionsOnDay(const AppData& data, const QDateTime& date);

    static Totals totals(const AppData& data, const QDateTime& from, const QDateTime& to);
    static Totals totalsInMonthOf(const AppData& data, const QDateTime& date);

    // Largest total first; equal totals by category name.
    static QList<CategoryTotal> spendByCategory(const AppData& data, const QDateTime& from, const QDateTime& to);
    static QList<CategoryTotal> spendByCategoryInMonthOf(const AppData& data, const QDateTime& date);

    // An empty subcategory covers the whole category.
    static double spent(const AppData& data, const QString& category, const QString& subcategory,
                        const QDateTime& inMonthOf);

    // `months` entries, oldest first, the month of `now` last. A negative count counts as 0.
    static QList<MonthlyHistoryEntry> monthlyHistory(const AppData& data, int months,
                                                     const QDateTime& now = Clock::now());
    // Mean over the last six months (current included) of the months with a figure above 0.
    static double avgMonthlyIncome(const AppData& data, const QDateTime& now = Clock::now());
    static double avgMonthlyExpenses(const AppData& data, const QDateTime& now = Clock::now());

    static QList<QDateTime> bucketStarts(const QDateTime& from, CalendarUnit unit, const QDateTime& now = Clock::now());
    static QList<HistoryEntry> history(const AppData& data, const QDateTime& from, CalendarUnit unit,
                                       const QDateTime& now = Clock::now());
    // A negative topN counts as 0.
    static QList<CategorySeries> categorySeries(const AppData& data, const QDateTime& from, CalendarUnit unit, int topN,
                                                const QDateTime& now = Clock::now());
};

} // namespace kv
