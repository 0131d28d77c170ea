#include "gui/widgets/ChartStyle.h"

#include "gui/widgets/Theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLocale>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kv::chartstyle {
namespace {

// With nothing to scale to, an amount axis runs over this many whole units.
constexpr double kEmptySpan = 100;
// Space kept free on either side of a date label, so that neighbours never touch.
constexpr qreal kDateLabelRoom = 6;

// `colour` as it shows over the opaque `fill`.
QColor overFill(const QColor& colour, const QColor& fill)
{
    const float a = colour.alphaF();
    const auto mix = [a](float over, float under) { return over * a + under * (1.0f - a); };
    return QColor::fromRgbF(mix(colour.redF(), fill.redF()), mix(colour.greenF(), fill.greenF()),
                            mix(colour.blueF(), fill.blueF()));
}

QString dateFormat(DateUnit unit)
{
    return unit == DateUnit::Month ? QStringLiteral("MMM ''yy") : QStringLiteral("MMM d");
}

double niceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * power >= rough * (1 - 1e-9))
            return factor * power;
    }
    return 10 * power;
}

int decimalsOf(double step)
{
    int decimals = 0;
    while (decimals < 6 &&
           std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

} // namespace

ValueTicks valueTicks(double low, double high, int maxTicks)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        low = high = 0;
    if (low > high)
        std::swap(low, high);
    if (high - low < 1e-9) {
        // All values alike: the axis starts at zero where it can, and spans whole units.
        const double base = low;
        low = std::min(0.0, base);
        high = std::max(0.0, base);
        if (high - low < 1e-9)
            high = low + kEmptySpan;
    }
    const int intervals = std::max(1, maxTicks - 1);
    ValueTicks t;
    t.step = niceStep((high - low) / intervals);
    t.min = std::floor(low / t.step + 1e-9) * t.step;
    t.max = std::ceil(high / t.step - 1e-9) * t.step;
    // Rounding both ends out can add one interval too many; a coarser step then fits.
    while (std::lround((t.max - t.min) / t.step) > intervals) {
        t.step = niceStep(t.step * 1.01);
        t.min = std::floor(low / t.step + 1e-9) * t.step;
        t.max = std::ceil(high / t.step - 1e-9) * t.step;
    }
    t.count = int(std::lround((t.max - t.min) / t.step)) + 1;
    t.decimals = decimalsOf(t.step);
    return t;
}

QList<DateTick> dateTicks(const QList<QDateTime>& buckets, DateUnit unit, int step)
{
    QList<DateTick> ticks;
    const QLocale locale;
    for (qsizetype i = 0; i < buckets.size(); i += std::max(1, step)) {
        const QDateTime& start = buckets.at(i);
        ticks.append(DateTick{qreal(start.toMSecsSinceEpoch()), locale.toString(start, dateFormat(unit))});
    }
    return ticks;
}

int dateStep(qsizetype buckets, qreal plotWidth, qreal labelWidth)
{
    if (buckets < 2 || plotWidth <= 0)
        return 1;
    const qreal gap = plotWidth / qreal(buckets - 1);
    return std::max(1, int(std::ceil(labelWidth / gap - 1e-9)));
}

qreal dateLabelWidth(DateUnit unit, const QFont& font)
{
    // The widest month and day the labels can show, in this font.
    const QDateTime widest(QDate(2026, 5, 28), QTime(0, 0));
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (int month = 1; month <= 12; ++month)
        width = std::max(width, metrics.horizontalAdvance(QLocale().toString(
                                    widest.addMonths(month - widest.date().month()), dateFormat(unit))));
    return width + 2 * kDateLabelRoom;
}

QString amountLabel(double value, int decimals)
{
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // never "-0"
    return QLocale().toString(value, 'f', decimals);
}

void styleChart(QChart* chart)
{
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(Theme::secondaryLabel());
    chart->legend()->setFont(Theme::font(Theme::TextStyle::Caption));
    // Axis numbers follow the default locale, which groups thousands ("2,000,000").
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
}

void styleView(QChartView* view, int height)
{
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setFrameShape(QFrame::NoFrame);
    // The card's own fill behind the chart, not the window colour of a scroll view.
    view->setBackgroundBrush(Theme::controlBackground());
    view->setFixedHeight(height);
    view->setFocusPolicy(Qt::NoFocus);
}

void styleAxis(QAbstractAxis* axis, bool gridLines, AxisLines lines)
{
    axis->setLabelsColor(Theme::secondaryLabel());
    axis->setLabelsFont(Theme::font(Theme::TextStyle::Caption2));
    // Every chart's view is filled with the card's colour (styleView).
    const QColor colour =
        lines == AxisLines::Solid ? overFill(Theme::separator(), Theme::controlBackground()) : Theme::separator();
    axis->setGridLineColor(colour);
    axis->setGridLineVisible(gridLines);
    axis->setLinePenColor(colour);
}

void setAmountAxis(QValueAxis* axis, const ValueTicks& ticks)
{
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(ticks.min, ticks.max);
    axis->setTickCount(std::max(2, ticks.count));
    axis->setMinorTickCount(0);
    // The room for the labels is measured when their format changes, not when the range does:
    // without the change, wider amounts than the first ones show as "...".
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals + 1));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals));
}

void setDateAxis(QCategoryAxis* axis, const QList<DateTick>& ticks, qreal from, qreal to)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A label gets the room of its category, the span from the mark before; the first mark gets
    // as much before it as the others, off the visible range.
    const qreal span = ticks.size() > 1 ? ticks.at(1).at - ticks.at(0).at : to - from;
    axis->setStartValue(ticks.isEmpty() ? from : std::min(from, ticks.first().at) - span);
    for (const DateTick& tick : ticks)
        axis->append(tick.label, tick.at);
    axis->setRange(from, to);
}

} // namespace kv::chartstyle
