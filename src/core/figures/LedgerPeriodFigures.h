#pragma once

#include "core/finance/PeriodFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>

namespace kv {

class LedgerMonths;

// The income, spending and category figures of periods, read from a document's month sums: whole
// months as they are summed, the parts of a window outside them from their own transactions. Each
// answer equals PeriodFigures' and ReportFigures' over the same document: a window of whole months
// to the last bit where it is one month, to the cent where it is several (the months' sums are
// added up).
class LedgerPeriodFigures
{
public:
    LedgerPeriodFigures(LedgerMonths& months, const AppData& data);

    Totals totals(const QDateTime& from, const QDateTime& to);
    Totals totalsInMonthOf(const QDateTime& date);
    QList<CategoryTotal> spendByCategory(const QDateTime& from, const QDateTime& to);
    QList<MonthlyHistoryEntry> monthlyHistory(int months, const QDateTime& now);
    QList<HistoryEntry> history(const QDateTime& from, CalendarUnit unit, const QDateTime& now);
    QList<CategorySeries> categorySeries(const QDateTime& from, CalendarUnit unit, int topN, const QDateTime& now);
    reports::YearOverYear yearOverYear(const QDateTime& now);
    reports::ReportContentFigures reportContentFigures(reports::ReportRange range, const QDateTime& now);

private:
    // [from, to) in ms since the epoch.
    Totals totalsMs(qint64 from, qint64 to);

    LedgerMonths& m_months;
    const AppData& m_data;
};

} // namespace kv
