#pragma once

#include "EventLoop.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <algorithm>

namespace kv::test {

// The axis labels a chart draws, as the user sees them: the texts left of the plot area (amounts,
// top to bottom) and below it (dates, left to right), each with the centre it is drawn at.
struct ChartLabels
{
    struct Label
    {
        QString text;
        QPointF centre; // in chart coordinates
    };
    QList<Label> left;
    QList<Label> bottom;

    QStringList leftTexts() const { return texts(left); }
    QStringList bottomTexts() const { return texts(bottom); }

private:
    static QStringList texts(const QList<Label>& labels)
    {
        QStringList out;
        for (const Label& l : labels)
            out << l.text;
        return out;
    }
};

// The labels as the chart would draw them now, laid out or not.
inline ChartLabels drawnLabels(const QChartView* view)
{
    QChart* chart = view->chart();
    const QRectF plot = chart->plotArea();
    ChartLabels out;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QPointF centre = chart->mapFromScene(text->sceneBoundingRect().center());
        if (centre.x() < plot.left() && centre.y() >= plot.top() - 8 && centre.y() <= plot.bottom() + 8)
            out.left.append({text->toPlainText(), centre});
        else if (centre.y() > plot.bottom() && centre.x() >= plot.left() - 40 && centre.x() <= plot.right() + 40)
            out.bottom.append({text->toPlainText(), centre});
    }
    std::sort(out.left.begin(), out.left.end(),
              [](const auto& a, const auto& b) { return a.centre.y() < b.centre.y(); });
    std::sort(out.bottom.begin(), out.bottom.end(),
              [](const auto& a, const auto& b) { return a.centre.x() < b.centre.x(); });
    return out;
}

// The view is shown off screen at `width` so the chart lays its axes out as on a page.
inline ChartLabels chartLabels(QChartView* view, int width)
{
    QWidget* top = view->window();
    top->setAttribute(Qt::WA_DontShowOnScreen);
    top->show();
    top->resize(std::max(top->width(), width + 40), std::max(top->height(), view->height() + 40));
    view->resize(width, view->height());
    settle();
    return drawnLabels(view);
}

} // namespace kv::test
