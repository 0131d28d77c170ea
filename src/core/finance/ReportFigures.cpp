/*
 * Computes the reports screen's figures and texts: chart periods and bucket sizes, year-over-year
 * spending, repeated charges that look like subscriptions, saved-report order, labels, prompt
 * texts and PDF names. reportContentFigures ties them together for one instant: rangeStart and
 * bucketUnit give the period and bucket size, the period figures fill both charts from them, and
 * monthWindow and yearOverYear complete the set. Amounts summed here are converted to the base
 * currency with money::rate.
 */
#include "core/finance/ReportFigures.h"

#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "core/model/DateHelpers.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::reports {

const QList<ReportRange>& allRanges()
{
    static const QList<ReportRange> ranges{ReportRange::Days7,   ReportRange::Days30,   ReportRange::Months3,
                                           ReportRange::Months6, ReportRange::Months12, ReportRange::Months24};
    return ranges;
}

QString rangeName(ReportRange range)
{
    switch (range) {
    case ReportRange::Days7:
        return QStringLiteral("7 days");
    case ReportRange::Days30:
        return QStringLiteral("30 days");
    case ReportRange::Months3:
        return QStringLiteral("3 months");
    case ReportRange::Months6:
        return QStringLiteral("6 months");
    case ReportRange::Months12:
        return QStringLiteral("12 months");
    case ReportRange::Months24:
        return QStringLiteral("24 months");
    }
    return {};
}

QDateTime rangeStart(ReportRange range, const QDateTime& now)
{
    // Ranges count the current day or month as one of theirs: with now at 15 March, Days7 steps
    // back six days to 9 March and starts at its midnight, giving 9 to 15; Months3 steps back to
    // 15 January, then to 1 January, giving January to March.
    switch (range) {
    case ReportRange::Days7:
        return dates::startOfDay(dates::addDays(now, -6));
    case ReportRange::Days30:
        return dates::startOfDay(dates::addDays(now, -29));
    case ReportRange::Months3:
        return dates::startOfMonth(dates::addMonths(now, -2));
    case ReportRange::Months6:
        return dates::startOfMonth(dates::addMonths(now, -5));
    case ReportRange::Months12:
        return dates::startOfMonth(dates::addMonths(now, -11));
    case ReportRange::Months24:
        return dates::startOfMonth(dates::addMonths(now, -23));
    }
    return now;
}

CalendarUnit bucketUnit(ReportRange range)
{
    // The 7- and 30-day ranges are charted per day, every month range per month.
    return range == ReportRange::Days7 || range == ReportRange::Days30 ? CalendarUnit::Day : CalendarUnit::Month;
}

YearSpans yearSpans(const QDateTime& now)
{
    // End is one past now's millisecond so the last year closes at now; the two starts are 24 and
    // 12 calendar months back, through dates::addMonths.
    return {dates::addMonths(now, -24).toMSecsSinceEpoch(), dates::addMonths(now, -12).toMSecsSinceEpoch(),
            now.toMSecsSinceEpoch() + 1};
}

YearOverYear yearOverYear(const AppData& data, const QDateTime& now)
{
    const YearSpans spans = yearSpans(now);
    YearOverYear out;
    for (const Transaction& tx : data.transactions) {
        if (tx.type != TxType::Expense)
            continue;
        const qint64 at = tx.date.toMSecsSinceEpoch();
        // Each expense lands in at most one year: the spans are half-open and adjacent, and
        // anything before priorStart or after now is ignored.
        if (at >= spans.lastStart && at < spans.end)
            out.lastYear += tx.amount * money::rate(data, tx.currency);
        else if (at >= spans.priorStart && at < spans.lastStart)
            out.priorYear += tx.amount * money::rate(data, tx.currency);
    }
    // With 1000 spent in the prior year and 1250 in the last, change is 0.25; a prior total of
    // zero or less gives 0 rather than dividing by it.
    out.change = out.priorYear > 0 ? (out.lastYear - out.priorYear) / out.priorYear : 0;
    return out;
}

QString changeText(double change)
{
    // Truncated toward zero: 0.256 prints "+25%", -0.409 prints "-40%". A small fall such as
    // -0.004 truncates to 0 but gets no plus, printing "0%"; exactly 0 prints "+0%".
    const double percent = std::trunc(change * 100);
    // A prior year tiny against this one could overflow the integer: clamp rather than wrap.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<qint64>::max());
    // A NaN change prints "0%": NaN maps to 0 here and fails the sign test below.
    const qint64 whole = std::isnan(percent)  ? 0
                         : percent >= kLimit  ? std::numeric_limits<qint64>::max()
                         : percent <= -kLimit ? std::numeric_limits<qint64>::min()
                                              : static_cast<qint64>(percent);
    return (change >= 0 ? QStringLiteral("+") : QString()) + QString::number(whole) + QStringLiteral("%");
}

QList<DetectedSub> detectSubscriptions(const AppData& data)
{
    // Groups in order of first appearance, so equal means keep a stable order between launches.
    QHash<QString, int> groupOf;
    // groupOf maps a payee key to its index in groups, which keeps first-appearance order.
    QList<QList<const Transaction*>> groups;
    for (const Transaction& tx : data.transactions) {
        if (tx.type != TxType::Expense || tx.payee.isEmpty())
            continue;
        // Lower-cased but not trimmed: "Gym" and "GYM" share a group, "Gym " does not.
        const QString key = tx.payee.toLower();
        auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
            it = groupOf.insert(key, int(groups.size()));
            groups.append(QList<const Transaction*>{});
        }
        groups[*it].append(&tx);
    }
    QList<DetectedSub> out;
    for (const QList<const Transaction*>& group : groups) {
        const int n = int(group.size());
        if (n < 3)
            continue;
        QList<double> values;
        values.reserve(n);
        double sum = 0;
        for (const Transaction* tx : group) {
            values.append(tx->amount * money::rate(data, tx->currency));
            sum += values.back();
        }
        const double mean = sum / n;
        // The negated test also drops a NaN mean, along with zero and negative ones, before it
        // becomes a divisor.
        if (!(mean > 0))
            continue;
        double squares = 0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        // Population standard deviation over mean. Amounts 10, 10 and 12.50 have mean 10.83,
        // deviation 1.18 and ratio 0.109, so they pass; a NaN ratio fails the negated test.
        if (!(std::sqrt(squares / n) / mean < 0.15))
            continue;
        // Name and first date come from the group's first transaction in stored order; last then
        // becomes the latest date in the group, and monthly holds the mean.
        DetectedSub sub{group.front()->payee, mean, n, group.front()->date};
        for (const Transaction* tx : group)
            sub.last = std::max(sub.last, tx->date);
        out.append(sub);
    }
    // stable_sort keeps first-appearance order among equal means.
    std::stable_sort(out.begin(), out.end(),
                     [](const DetectedSub& a, const DetectedSub& b) { return a.monthly > b.monthly; });
    return out;
}

QString subscriptionSummary(const QList<DetectedSub>& subs, const QString& symbol)
{
    double total = 0;
    for (const DetectedSub& sub : subs)
        total += sub.monthly;
    return QStringLiteral("Detected %1 likely recurring charges \u2014 %2 / month ")
        .arg(subs.size())
        .arg(money::format(total, symbol));
}

QString subscriptionCaption(const DetectedSub& sub)
{
    return QString::number(sub.count) + QStringLiteral("\u00d7 \u00b7 last ") +
           planning::abbreviatedDate(dates::localDate(sub.last));
}

QString subscriptionMonthly(const DetectedSub& sub, const QString& symbol)
{
    return money::format(sub.monthly, symbol) + QStringLiteral("/mo");
}

QList<SavedReport> reportsNewestFirst(const AppData& data)
{
    QList<SavedReport> out = data.reports;
    std::stable_sort(out.begin(), out.end(),
                     [](const SavedReport& a, const SavedReport& b) { return a.created > b.created; });
    return out;
}

QString reportStamp(const QDateTime& created)
{
    const QLocale locale;
    return planning::abbreviatedDate(dates::localDate(created), locale) + QStringLiteral(", ") +
           locale.toString(created.toLocalTime().time(), QLocale::ShortFormat);
}

QString monthLabel(const QDateTime& now)
{
    return QLocale().toString(dates::localDate(now), QStringLiteral("MMMM yyyy"));
}

QString monthlyReportPrompt(const QString& monthLabel, const QString& snapshot)
{
    return QStringLiteral("Write my monthly financial report for ") + monthLabel +
           QStringLiteral(". Cover: where money went, wins, concerns, budget performance, debts, and 3 concrete "
                          "actions for next month. Use markdown with short sections.\n\n") +
           snapshot;
}

QString monthlyReportSystemText()
{
    return QStringLiteral(
        "You are a sharp personal-finance analyst writing a concise monthly report from the user's real data.");
}

MonthWindow monthWindow(const QDateTime& now)
{
    const QDateTime start = dates::startOfMonth(now);
    return {start, dates::startOfNextMonth(now), monthLabel(now)};
}

ReportContentFigures reportContentFigures(const AppData& data, ReportRange range, const QDateTime& now)
{
    ReportContentFigures out;
    out.range = range;
    out.unit = bucketUnit(range);
    // The averages read the last six months and this month's totals are the last of them: one
    // pass over the transactions serves all three, as it does for the dashboard.
    const QList<MonthlyHistoryEntry> months = PeriodFigures::monthlyHistory(data, 6, now);
    // constLast is taken as the current month, which relies on monthlyHistory returning at least
    // one entry, the newest last.
    const MonthlyHistoryEntry& current = months.constLast();
    out.thisMonth = Totals{current.income, current.expenses};
    out.avgSpend = finance_detail::meanOfPositive(months, false);
    // Average saving is derived, not summed: an average income of 3000 against average spending of
    // 3400 gives -400.
    out.avgSave = finance_detail::meanOfPositive(months, true) - out.avgSpend;
    out.month = monthWindow(now);
    const QDateTime start = rangeStart(range, now);
    // history and categories get the same start, unit and now, so the two charts cover the same
    // buckets; categories are limited to five series.
    out.history = PeriodFigures::history(data, start, out.unit, now);
    out.categories = PeriodFigures::categorySeries(data, start, out.unit, 5, now);
    out.yoy = yearOverYear(data, now);
    return out;
}

QString historyTitle(ReportRange range)
{
    return QStringLiteral("Income vs spending \u2014 ") + rangeName(range);
}

QString bucketLabel(const QDateTime& bucketStart, CalendarUnit unit)
{
    const QDate day = dates::localDate(bucketStart);
    return QLocale().toString(day, unit == CalendarUnit::Day ? QStringLiteral("MMM d") : QStringLiteral("MMM yyyy"));
}

QString historyDescription(const QList<HistoryEntry>& history, CalendarUnit unit, const QString& symbol)
{
    QStringList parts;
    parts.reserve(history.size());
    for (const HistoryEntry& e : history)
        parts << bucketLabel(e.date, unit) + QStringLiteral(": income ") + money::format(e.income, symbol) +
                     QStringLiteral(", spending ") + money::format(e.expenses, symbol);
    return parts.join(QStringLiteral("; "));
}

QString categoryDescription(const QList<CategorySeries>& series, CalendarUnit unit, const QString& symbol)
{
    if (series.isEmpty())
        return QStringLiteral("No spending in this period");
    QStringList parts;
    for (const CategorySeries& s : series) {
        double total = 0;
        const SeriesPoint* top = nullptr;
        // Strict > keeps the earliest of tied highest buckets; a series with no points leaves top
        // null.
        for (const SeriesPoint& p : s.value) {
            total += p.total;
            if (!top || p.total > top->total)
                top = &p;
        }
        QString text = s.key + QStringLiteral(": ") + money::format(total, symbol);
        // The highest bucket is named only when it holds spending, so a category whose buckets are
        // all zero shows just its total.
        if (top && top->total > 0)
            text += QStringLiteral(", highest ") + money::format(top->total, symbol) + QStringLiteral(" in ") +
                    bucketLabel(top->date, unit);
        parts << text;
    }
    return parts.join(QStringLiteral("; "));
}

QString pdfFileName(const QDateTime& now)
{
    return QStringLiteral("Quorb-Report-") + dates::localDate(now).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

QString withPdfExtension(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        return path;
    // Only the last suffix is replaced: "summary.txt" becomes "summary.pdf", "a.tar.gz" becomes
    // "a.tar.pdf", and a path with no suffix gets ".pdf" appended.
    const QString base = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".pdf");
}

} // namespace kv::reports
