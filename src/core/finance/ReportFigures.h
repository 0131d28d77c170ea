#pragma once

#include "core/finance/PeriodFigures.h"
#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Figures and texts of the reports screen that the period figures do not already give.
namespace kv::reports {

// The period of the two charts; every period ends now and holds the current day or month.
enum class ReportRange
{
    Days7,
    Days30,
    Months3,
    Months6,
    Months12,
    Months24,
};

const QList<ReportRange>& allRanges();
// "7 days", "30 days", "3 months", "6 months", "12 months", "24 months".
QString rangeName(ReportRange range);
// First instant of the period: the start of the local day 6 or 29 days back, or the start of the
// month 2, 5, 11 or 23 months back.
QDateTime rangeStart(ReportRange range, const QDateTime& now);
CalendarUnit bucketUnit(ReportRange range);

// The two years the year-over-year figures compare, in ms since the epoch: the prior one
// [priorStart, lastStart) and the last one [lastStart, end). The last one takes in the millisecond
// of `now`: the clock reads to the millisecond, so a transaction stamped in the millisecond a page
// reads the time (an add just before the page redraws) was made before that reading.
struct YearSpans
{
    qint64 priorStart = 0;
    qint64 lastStart = 0;
    qint64 end = 0;
};
YearSpans yearSpans(const QDateTime& now);

// Spending of the last twelve months against the twelve before, windows rolling with `now`.
struct YearOverYear
{
    double lastYear = 0;  // [now - 12 months, now], to the millisecond
    double priorYear = 0; // [now - 24 months, now - 12 months)
    double change = 0;    // (last - prior) / prior, 0 without prior spending

    bool operator==(const YearOverYear&) const = default;
};
YearOverYear yearOverYear(const AppData& data, const QDateTime& now);
// "+12%", "0%", "-40%": a plus for a change of zero or more, the percentage truncated toward zero.
QString changeText(double change);

// An expense charged at least three times by one payee (compared lower-cased) for nearly the same
// amount: the spread of the base-currency amounts is under 15 % of their mean.
struct DetectedSub
{
    QString name; // payee of the group's first transaction, as written
    double monthly = 0;
    int count = 0;
    QDateTime last;

    bool operator==(const DetectedSub&) const = default;
};
// Largest mean first; equal means by first appearance in the stored list.
QList<DetectedSub> detectSubscriptions(const AppData& data);
// "Detected 2 likely recurring charges — $25.00 / month "
QString subscriptionSummary(const QList<DetectedSub>& subs, const QString& symbol);
// "3× · last Mar 5, 2026" (the date abbreviated in the default locale).
QString subscriptionCaption(const DetectedSub& sub);
// "$9.99/mo"
QString subscriptionMonthly(const DetectedSub& sub, const QString& symbol);

// A copy of the saved reports, newest first; equal creation times keep their stored order.
QList<SavedReport> reportsNewestFirst(const AppData& data);
// When a report was stored: the abbreviated date and the short time, "Dec 13, 2026, 3:30 PM".
QString reportStamp(const QDateTime& created);
// The month under way in the default locale: "December 2026".
QString monthLabel(const QDateTime& now);
QString monthlyReportPrompt(const QString& monthLabel, const QString& snapshot);
QString monthlyReportSystemText();

// The month under way as the ledger's filter: from its first instant up to, not including, the next
// month's, named by monthLabel.
struct MonthWindow
{
    QDateTime start;
    QDateTime end;
    QString label;

    bool operator==(const MonthWindow&) const = default;
};
MonthWindow monthWindow(const QDateTime& now);

// Everything the report content shows, computed in one go for one range and one instant.
struct ReportContentFigures
{
    ReportRange range = ReportRange::Months12;
    CalendarUnit unit = CalendarUnit::Month;
    Totals thisMonth;
    double avgSpend = 0;
    double avgSave = 0; // average income less average spending; may be below zero
    MonthWindow month;
    QList<HistoryEntry> history;
    QList<CategorySeries> categories; // at most five, largest spending first
    YearOverYear yoy;

    bool operator==(const ReportContentFigures&) const = default;
};
ReportContentFigures reportContentFigures(const AppData& data, ReportRange range, const QDateTime& now);

// "Income vs spending — 12 months"
QString historyTitle(ReportRange range);
// A chart point's name: "Mar 5" for a day, "Mar 2026" for a month.
QString bucketLabel(const QDateTime& bucketStart, CalendarUnit unit);
// What the two charts show, for a screen reader: every bucket's income and spending; every
// category's total over the period and its highest bucket.
QString historyDescription(const QList<HistoryEntry>& history, CalendarUnit unit, const QString& symbol);
QString categoryDescription(const QList<CategorySeries>& series, CalendarUnit unit, const QString& symbol);

// "Quorb-Report-2026-12-13.pdf" for the local day of `now`.
QString pdfFileName(const QDateTime& now);
// A chosen path whose extension is not "pdf" in any case gets ".pdf" in its place.
QString withPdfExtension(const QString& path);

} // namespace kv::reports
