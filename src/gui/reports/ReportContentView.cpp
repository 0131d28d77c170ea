/*
 * Fills the report content that both the screen and the PDF show: a column of the tile row, the
 * history chart, the category chart and the year-over-year card, kBlockSpacing apart. The
 * constructor builds and orders every block once. setFigures can then be called with each new
 * ReportContentFigures; it passes each block its part, formatted with one currency symbol. The two
 * month tiles are buttons whose clicks become drilldownRequested with Income or Expense.
 */
#include "gui/reports/ReportContentView.h"

#include "core/finance/Money.h"
#include "gui/reports/ReportTiles.h"
#include "gui/reports/TrendCharts.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QVBoxLayout>

namespace kv {

YearOverYearCard::YearOverYearCard(QWidget* parent)
    : Card(QStringLiteral("Year over year"), std::nullopt, parent)
    , m_tiles(new TileRow(this))
{
    setObjectName(QStringLiteral("reportYearOverYear"));
    m_tiles->setObjectName(QStringLiteral("reportYearOverYearTiles"));
    // "Change" with its figure alone is too short a label for a screen reader to read.
    m_tiles->readAsOneLabel();
    contentLayout()->addWidget(m_tiles);
}

void YearOverYearCard::setFigures(const reports::YearOverYear& yoy, const QString& symbol)
{
    // A change of exactly zero counts as up for the arrow and tooltip, while the colour test below
    // uses <= 0: with change 0 the tile shows arrow.up.right in the positive colour.
    const bool up = yoy.change >= 0;
    // TileRow builds these three tiles on the first call and updates them in place on later calls,
    // so index 2 stays the Change tile.
    m_tiles->setTiles({
        {QStringLiteral("Last 12 mo spend"), money::format(yoy.lastYear, symbol), QStringLiteral("calendar"),
         Theme::negative()},
        {QStringLiteral("Prior 12 mo spend"), money::format(yoy.priorYear, symbol), QStringLiteral("calendar"),
         Theme::secondaryLabel()},
        {QStringLiteral("Change"), reports::changeText(yoy.change),
         up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
         yoy.change <= 0 ? Theme::positive() : Theme::negative()},
    });
    // The arrow and the colour alone do not say which way spending went.
    if (StatCard* change = m_tiles->tile(2))
        change->setToolTip(up ? QStringLiteral("Spending went up or stayed level")
                              : QStringLiteral("Spending went down"));
}

ReportContentView::ReportContentView(QWidget* parent)
    : QWidget(parent)
    , m_in(new TileButton(QStringLiteral("This month in"), QStringLiteral("arrow.down"), Theme::positive(), this))
    , m_out(new TileButton(QStringLiteral("This month out"), QStringLiteral("arrow.up"), Theme::negative(), this))
    , m_averages(new TileRow(this))
    , m_history(new HistoryChartCard(this))
    , m_categories(new CategoryChartCard(this))
    , m_yoy(new YearOverYearCard(this))
{
    setObjectName(QStringLiteral("reportContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBlockSpacing);

    m_in->setObjectName(QStringLiteral("reportThisMonthIn"));
    m_out->setObjectName(QStringLiteral("reportThisMonthOut"));
    m_in->setToolTip(QStringLiteral("See this month's income transactions"));
    m_out->setToolTip(QStringLiteral("See this month's expense transactions"));
    connect(m_in, &TileButton::clicked, this, [this] { emit drilldownRequested(TxType::Income); });
    connect(m_out, &TileButton::clicked, this, [this] { emit drilldownRequested(TxType::Expense); });
    m_averages->setObjectName(QStringLiteral("reportTiles"));
    // addLeadingWidget inserts ahead of any tiles, so the month buttons come first in the row, in
    // then out, before the averages that setFigures adds later.
    m_averages->addLeadingWidget(m_in);
    m_averages->addLeadingWidget(m_out);
    column->addWidget(m_averages);
    column->addWidget(m_history);
    column->addWidget(m_categories);
    column->addWidget(m_yoy);
}

void ReportContentView::setFigures(const reports::ReportContentFigures& f, const QString& symbol)
{
    m_in->setValue(money::format(f.thisMonth.income, symbol));
    m_out->setValue(money::format(f.thisMonth.expenses, symbol));
    m_averages->setTiles({
        {QStringLiteral("Avg spend/mo"), money::format(f.avgSpend, symbol), QStringLiteral("calendar"), Theme::warm()},
        {QStringLiteral("Avg save/mo"), money::format(f.avgSave, symbol), QStringLiteral("banknote"), Theme::indigo()},
    });
    m_history->setHistory(reports::historyTitle(f.range), f.history, f.unit, symbol);
    // The category chart gets the history's own dates as its buckets, one per history entry, so
    // both charts share the same time steps.
    QList<QDateTime> buckets;
    buckets.reserve(f.history.size());
    for (const HistoryEntry& e : f.history)
        buckets << e.date;
    m_categories->setSeries(f.categories, buckets, f.unit, symbol);
    m_yoy->setFigures(f.yoy, symbol);
}

} // namespace kv
