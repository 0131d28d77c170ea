#include "gui/dashboard/MonthTiles.h"

#include "core/finance/Money.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"

namespace kv {

namespace {

// Four in a row step down to two by two, and two by two to one under another, where the tiles'
// figures do not fit; a grid of two columns keeps them (its place gives way instead).
QList<int> columnSteps(int columns)
{
    QList<int> steps;
    for (int c = columns; c >= 1; c /= 2) {
        steps.append(c);
        if (columns <= 2)
            break;
    }
    return steps;
}

} // namespace

TileGrid::TileGrid(int columns, QWidget* parent)
    : QWidget(parent)
    // Each tile keeps shadow room around its panel (6 at the sides, 4 above, 8 below): with no
    // spacing of their own the panels sit the design's 12 apart both ways.
    , m_grid(new StepGridLayout(columnSteps(columns), this))
{
}

void TileGrid::setTiles(const QList<Tile>& tiles)
{
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles.at(i);
        if (i < m_tiles.size() && m_shown.at(i) == t)
            continue;
        if (i < m_tiles.size()) {
            // A tile whose sign flipped changes in place, keeping its place in the tab order.
            StatTile* tile = m_tiles.at(i);
            const Tile& was = m_shown.at(i);
            if (was.tint != t.tint || was.icon != t.icon)
                tile->setLook(t.icon, t.tint);
            if (was.title != t.title)
                tile->setTitle(t.title);
            if (t.amount)
                tile->setMoney(*t.amount, t.symbol);
            else
                tile->setValue(t.value);
            tile->setSubtitle(t.subtitle);
            m_shown[i] = t;
            continue;
        }
        auto* tile = new StatTile(t.title, t.value, t.icon, t.tint, t.subtitle, std::nullopt, this);
        m_grid->addWidget(tile, 1);
        m_tiles.append(tile);
        m_shown.append(t);
    }
}

MonthTiles::MonthTiles(QWidget* parent)
    : TileGrid(2, parent)
{
    setObjectName(QStringLiteral("monthTiles"));
}

void MonthTiles::setFigures(const MonthTileFigures& f, const QString& symbol)
{
    setTiles({
        {QStringLiteral("Income this month"), money::format(f.income, symbol), QStringLiteral("arrow.down"),
         Theme::positive(), std::nullopt, f.income, symbol},
        {QStringLiteral("Spent this month"), money::format(f.expenses, symbol), QStringLiteral("arrow.up"),
         Theme::negative(), std::nullopt, f.expenses, symbol},
        {QStringLiteral("Net cash flow"), money::format(f.net, symbol), QStringLiteral("arrow.left.arrow.right"),
         f.net < 0 ? Theme::negative() : Theme::positive(), std::nullopt, f.net, symbol},
        {QStringLiteral("Savings rate"), f.savingsRate, QStringLiteral("percent"), Theme::brand(),
         QStringLiteral("of income kept")},
    });
}

} // namespace kv
