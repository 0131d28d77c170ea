#pragma once

#include "core/finance/PeriodFigures.h"
#include "gui/widgets/Card.h"

#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPointF>

class QChart;
class QChartView;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace kv {

// The line chart both report cards draw on: dates along the bottom marked on the starts of the
// buckets, amounts up the side from zero.
class DateLineChart
{
public:
    explicit DateLineChart(QWidget* parent, int height, const QString& objectName);
    ~DateLineChart();
    DateLineChart(const DateLineChart&) = delete;
    DateLineChart& operator=(const DateLineChart&) = delete;

    QChartView* view() const { return m_view; }
    QChart* chart() const { return m_chart; }
    QLineSeries* addSeries(const QString& name, const std::optional<QColor>& colour);
    void removeAllSeries();
    // Fits the axes to the buckets and the largest value.
    void fit(const QList<QDateTime>& buckets, CalendarUnit unit, double top);

private:
    // Marks the bucket starts, as many as the plot's width gives room to label.
    void markDates();

    QChartView* m_view;
    QChart* m_chart;
    QCategoryAxis* m_dates;
    QValueAxis* m_amounts;
    QList<QDateTime> m_buckets;
    bool m_days = false;
    int m_step = 0;
    double m_tickMax = -1; // the amount axis' marks as last set: their top and step
    double m_tickStep = 0;
    QMetaObject::Connection m_resized;
};

// "Income vs spending — <range>": income in green, spending in red, one point per bucket; the
// colours say which is which, so there is no legend.
class HistoryChartCard : public Card
{
    Q_OBJECT

public:
    static constexpr int kChartHeight = 220;

    explicit HistoryChartCard(QWidget* parent = nullptr);

    void setHistory(const QString& title, const QList<HistoryEntry>& history, CalendarUnit unit, const QString& symbol);

    QString title() const;
    const DateLineChart& chart() const { return m_chart; }

private:
    DateLineChart m_chart;
    QLineSeries* m_income = nullptr;
    QLineSeries* m_spending = nullptr;
    QList<HistoryEntry> m_shown;
    CalendarUnit m_unit = CalendarUnit::Month;
    QString m_symbol;
};

// "Category trend — top 5 categories": one line per category, each its own colour, with a legend.
class CategoryChartCard : public Card
{
    Q_OBJECT

public:
    static constexpr int kChartHeight = 240;

    explicit CategoryChartCard(QWidget* parent = nullptr);

    void setSeries(const QList<CategorySeries>& series, const QList<QDateTime>& buckets, CalendarUnit unit,
                   const QString& symbol);

    const DateLineChart& chart() const { return m_chart; }
    QList<QPointF> points(int index) const;

private:
    DateLineChart m_chart;
    QList<CategorySeries> m_shown;
    QList<QLineSeries*> m_lines;
    CalendarUnit m_unit = CalendarUnit::Month;
    QString m_symbol;
    bool m_drawn = false;
};

} // namespace kv
