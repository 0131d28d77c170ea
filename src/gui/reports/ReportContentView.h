#pragma once

#include "core/finance/ReportFigures.h"
#include "core/model/Transaction.h"
#include "gui/widgets/Card.h"

#include <QWidget>

namespace kv {

class CategoryChartCard;
class HistoryChartCard;
class TileButton;
class TileRow;

// "Year over year": the last twelve months' spending, the twelve before and the change between.
class YearOverYearCard : public Card
{
    Q_OBJECT

public:
    explicit YearOverYearCard(QWidget* parent = nullptr);
    void setFigures(const reports::YearOverYear& yoy, const QString& symbol);

private:
    TileRow* m_tiles;
};

// The report content, the same on the page and in the PDF: this month's two tiles (buttons that
// open the ledger) and the two averages, the income-vs-spending chart, the category trend and the
// year-over-year block, 18 apart.
class ReportContentView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBlockSpacing = 18;

    explicit ReportContentView(QWidget* parent = nullptr);

    void setFigures(const reports::ReportContentFigures& figures, const QString& symbol);

signals:
    // A month tile was clicked: Income or Expense.
    void drilldownRequested(kv::TxType type);

private:
    TileButton* m_in;
    TileButton* m_out;
    TileRow* m_averages;
    HistoryChartCard* m_history;
    CategoryChartCard* m_categories;
    YearOverYearCard* m_yoy;
};

} // namespace kv
