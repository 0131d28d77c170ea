#pragma once

#include "core/finance/BudgetFigures.h"
#include "core/finance/DashboardFigures.h"
#include "gui/widgets/Card.h"

#include <QList>

class QVBoxLayout;

namespace kv {

class TileGrid;

// "Budget health": the first six budgets in the given order, each a BudgetRow with its effective
// limit. Hidden without budgets.
class BudgetCard : public Card
{
    Q_OBJECT

public:
    struct Row
    {
        Budget budget;
        double spent = 0;
        double limit = 0;

        bool operator==(const Row&) const = default;
    };

    explicit BudgetCard(QWidget* parent = nullptr);
    void setRows(const QList<Row>& rows, const QString& symbol);
    int rowCount() const;

private:
    QVBoxLayout* m_rows;
    QList<Row> m_shown;
    QString m_symbol;
};

// "Projection": average income and spend of the last six months, and their net per month and year.
class ProjectionCard : public Card
{
    Q_OBJECT

public:
    explicit ProjectionCard(QWidget* parent = nullptr);
    void setFigures(const ProjectionFigures& figures, const QString& symbol);

private:
    TileGrid* m_tiles;
};

// "Wishlist progress": the five wishes nearest to their price, each with a ring, its name, a bar
// and saved / price in the wish's own currency. Hidden with an empty wishlist.
class WishlistCard : public Card
{
    Q_OBJECT

public:
    explicit WishlistCard(QWidget* parent = nullptr);
    void setWishes(const QList<WishProgress>& wishes);
    int rowCount() const;

private:
    QVBoxLayout* m_rows;
    QList<WishProgress> m_shown;
};

} // namespace kv
