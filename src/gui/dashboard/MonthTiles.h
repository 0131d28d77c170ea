#pragma once

#include "core/finance/DashboardFigures.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace kv {

class StatTile;
class StepGridLayout;

// A grid of StatTiles whose values (and, for some, tints) change with the figures: the month's
// four tiles and the projection's four share it.
class TileGrid : public QWidget
{
    Q_OBJECT

public:
    struct Tile
    {
        QString title;
        QString value;
        QString icon;
        QColor tint;
        std::optional<QString> subtitle;
        // The money figure behind `value`, which is money::format(amount, symbol): its changes count
        // to the new value.
        std::optional<double> amount = std::nullopt;
        QString symbol = {};

        bool operator==(const Tile&) const = default;
    };

    TileGrid(int columns, QWidget* parent = nullptr);

    // Same count every time; a tile whose tint changed is built anew, the others take the value;
    // a tile whose figures are unchanged is left alone.
    void setTiles(const QList<Tile>& tiles);
    QColor tint(int index) const { return m_shown.value(index).tint; }
    int count() const { return int(m_tiles.size()); }

private:
    StepGridLayout* m_grid;
    QList<StatTile*> m_tiles;
    QList<Tile> m_shown;
};

// This month's income, spending, net cash flow and savings rate, two by two.
class MonthTiles : public TileGrid
{
    Q_OBJECT

public:
    explicit MonthTiles(QWidget* parent = nullptr);
    void setFigures(const MonthTileFigures& figures, const QString& symbol);
};

} // namespace kv
