#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;

// The one look of every chart (dashboard, reports, wallets and the report PDF): the card's fill
// behind it, no margins of its own, captions in the secondary colour, separator-coloured grid
// lines, amounts grouped by thousands and dates marked on the starts of their units.
namespace kv::chartstyle {

// A value axis's range and its evenly spaced marks on round numbers.
struct ValueTicks
{
    double min = 0;
    double max = 0;
    double step = 0;
    int count = 0;    // marks from min to max, both ends included
    int decimals = 0; // decimals each mark needs so that no two read alike
};

// Round marks (1, 2, 2.5 or 5 times a power of ten) from at most `low` to at least `high`, at most
// `maxTicks` of them. An empty span (no data, or all values equal) still gets distinct marks.
ValueTicks valueTicks(double low, double high, int maxTicks = 6);

// One mark of a date axis: where it sits (ms since the epoch, as the series' x) and its label.
struct DateTick
{
    qreal at = 0;
    QString label;
};

// Marks on the starts of the buckets (the bucket starts themselves), on every `step`-th one from the
// first. Month buckets read "Mar '26", day buckets "Mar 5".
enum class DateUnit
{
    Day,
    Month,
};
QList<DateTick> dateTicks(const QList<QDateTime>& buckets, DateUnit unit, int step);
// The smallest step between labelled buckets that gives each label `labelWidth` across a plot
// `plotWidth` wide over `buckets` evenly spaced buckets.
int dateStep(qsizetype buckets, qreal plotWidth, qreal labelWidth);
// The width a date label of `unit` needs in `font`, room on both sides included.
qreal dateLabelWidth(DateUnit unit, const QFont& font);

// An axis label for an amount: grouped by thousands in the default locale, `decimals` decimals.
QString amountLabel(double value, int decimals);

// How an axis draws its line and grid lines: in the translucent separator colour, or solid in the
// colour that separator shows over the card's fill behind every chart. Solid lines look the same
// but where lines cross, and paint without blending: a translucent line is slow to draw (the raster
// engine hands a blended line's rows to the thread pool), which a chart redrawn often feels.
enum class AxisLines
{
    Translucent,
    Solid,
};

// The shared look of a chart, its view and its axes.
void styleChart(QChart* chart);
void styleView(QChartView* view, int height);
void styleAxis(QAbstractAxis* axis, bool gridLines, AxisLines lines = AxisLines::Translucent);

// Sets an amount axis to `ticks`: its range, its marks and labels grouped by thousands.
void setAmountAxis(QValueAxis* axis, const ValueTicks& ticks);
// Replaces the marks of a date axis (a category axis over ms since the epoch) with `ticks`, the
// range running from `from` to `to`.
void setDateAxis(QCategoryAxis* axis, const QList<DateTick>& ticks, qreal from, qreal to);

} // namespace kv::chartstyle
