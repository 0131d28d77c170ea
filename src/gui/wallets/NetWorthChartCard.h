#pragma once

#include "core/finance/Balances.h"
#include "gui/widgets/Card.h"

#include <QList>
#include <QPointF>
#include <QString>

class QAreaSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace kv {

// "Net worth (6 months)": the month-end net worth as a smooth line over a gradient area, one
// labelled mark per month. Its accessible description reads every point.
class NetWorthChartCard : public Card
{
    Q_OBJECT

public:
    explicit NetWorthChartCard(QWidget* parent = nullptr);

    void setHistory(const QList<NetWorthPoint>& history, const QString& baseSymbol);

    // A smooth curve through every point (cardinal spline, tension 0.5), `steps` samples per gap;
    // the line and the area are drawn from the same samples.
    static QList<QPointF> smoothed(const QList<QPointF>& points, int steps);
    // "Net worth by month: Jan $1.00, Feb $2.00, …"
    static QString describe(const QList<NetWorthPoint>& history, const QString& baseSymbol);

private:
    QChartView* m_view;
    QChart* m_chart;
    QLineSeries* m_line;
    QLineSeries* m_upper;
    QLineSeries* m_lower;
    QAreaSeries* m_area;
    QCategoryAxis* m_x;
    QValueAxis* m_y;
    bool m_shown = false; // the chart shows m_shownHistory in m_shownSymbol
    QList<NetWorthPoint> m_shownHistory;
    QString m_shownSymbol;
};

} // namespace kv
