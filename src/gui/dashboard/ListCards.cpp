/*
 * Builds three dashboard cards from lists of figures: budget rows, a tile grid of projections and
 * wishlist rows. The budget and wishlist cards each keep a column of row widgets placed in the
 * card's content layout. Each compares the incoming list with the one it last showed; when they
 * differ, it deletes every row and builds them all anew. Each also hides itself when its list is
 * empty. The projection card hands its four tiles to a TileGrid on every call. The rowCount
 * methods report how many items the column holds.
 */
#include "gui/dashboard/ListCards.h"

#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "gui/dashboard/MonthTiles.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/BudgetRow.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

// Taking item 0 until none is left empties the layout. Each item's widget is deleted along with
// it, so the rows are destroyed, not just detached. An item with no widget passes null to delete,
// which does nothing.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The column is added after whatever the content layout already holds. It is returned so the card
// can keep it and fill it later.
QVBoxLayout* rowColumn(Card* card)
{
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Theme::spacing(Theme::Spacing::M));
    card->contentLayout()->addLayout(rows);
    return rows;
}

} // namespace

BudgetCard::BudgetCard(QWidget* parent)
    : Card(QStringLiteral("Budget health"), QStringLiteral("this month"), parent)
    , m_rows(rowColumn(this))
{
    setObjectName(QStringLiteral("budgetCard"));
}

void BudgetCard::setRows(const QList<Row>& rows, const QString& symbol)
{
    // Visibility is set before the early return, so an empty list hides the card even when nothing
    // else has changed.
    setVisible(!rows.isEmpty());
    // Only the first kBudgetRows rows are shown; a shorter list is shown whole.
    const QList<Row> shown = rows.mid(0, DashboardFigures::kBudgetRows);
    // Most changes leave the budgets alone; their rows are then kept as they are.
    if (shown == m_shown && symbol == m_symbol && m_rows->count() == shown.size())
        return;
    m_shown = shown;
    m_symbol = symbol;
    clear(m_rows);
    QList<QString> amounts;
    // Every row's amounts text is gathered first, so that one shared column width, taken from all
    // of them, lines up the amounts of every row.
    for (const Row& r : shown)
        amounts.append(BudgetRow::amountsText(r.spent, r.limit, symbol));
    const int column = BudgetRow::amountsColumn(amounts);
    for (const Row& r : shown) {
        auto* row = new BudgetRow(r.budget, r.spent, r.limit, symbol, this);
        row->setAmountsColumn(column);
        m_rows->addWidget(row);
    }
}

int BudgetCard::rowCount() const
{
    return m_rows->count();
}

ProjectionCard::ProjectionCard(QWidget* parent)
    : Card(QStringLiteral("Projection"), QStringLiteral("based on 6-month averages"), parent)
    , m_tiles(new TileGrid(4, this))
{
    setObjectName(QStringLiteral("projectionCard"));
    m_tiles->setObjectName(QStringLiteral("projectionTiles"));
    contentLayout()->addWidget(m_tiles);
}

void ProjectionCard::setFigures(const ProjectionFigures& f, const QString& symbol)
{
    // The sign of the monthly net picks one tint for both net tiles. Zero counts as positive.
    const QColor netTint = f.net < 0 ? Theme::negative() : Theme::positive();
    // All four tiles are replaced on every call. Unlike the other cards, this one does not skip
    // the update when its figures are unchanged.
    m_tiles->setTiles({
        {QStringLiteral("Avg income / mo"), money::format(f.avgIncome, symbol), QStringLiteral("calendar"),
         Theme::positive(), std::nullopt, f.avgIncome, symbol},
        {QStringLiteral("Avg spend / mo"), money::format(f.avgSpend, symbol), QStringLiteral("calendar"), Theme::warm(),
         std::nullopt, f.avgSpend, symbol},
        {QStringLiteral("Net / month"), money::format(f.net, symbol), QStringLiteral("chart.line.uptrend.xyaxis"),
         netTint, std::nullopt, f.net, symbol},
        {QStringLiteral("Net / year"), money::format(f.perYear, symbol), QStringLiteral("calendar.badge.clock"),
         netTint, std::nullopt, f.perYear, symbol},
    });
}

WishlistCard::WishlistCard(QWidget* parent)
    : Card(QStringLiteral("Wishlist progress"), std::nullopt, parent)
    , m_rows(rowColumn(this))
{
    setObjectName(QStringLiteral("wishlistCard"));
}

void WishlistCard::setWishes(const QList<WishProgress>& wishes)
{
    setVisible(!wishes.isEmpty());
    // No symbol is compared here, because each wish takes its currency symbol from its own item.
    if (wishes == m_shown && m_rows->count() == wishes.size())
        return;
    m_shown = wishes;
    clear(m_rows);
    // Every row's amounts take the room of the widest, so the bars start and end alike whatever
    // the digits of each wish's amounts, and no amount loses one.
    const auto amountsOf = [](const WishProgress& w) {
        const QString symbol = Currencies::symbol(w.item.currency);
        return money::format(w.item.saved, symbol) + QStringLiteral(" / ") + money::format(w.item.price, symbol);
    };
    const QFontMetrics amountsMetrics(Theme::font(Theme::TextStyle::Caption));
    // The amounts column is at least 160 wide. For example, a widest text measuring 190 gives 192,
    // because 2 is added to each measured width.
    int amountsWidth = 160;
    for (const WishProgress& w : wishes)
        amountsWidth = std::max(amountsWidth, amountsMetrics.boundingRect(amountsOf(w)).width() + 2);
    for (const WishProgress& w : wishes) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("wishRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Theme::spacing(Theme::Spacing::M));

        auto* ring = new Ring(w.progress, Theme::violet(), 4, row);
        ring->setFixedSize(26, 26);
        ring->setAccessibleName(w.item.name);
        layout->addWidget(ring);

        const QString name = DashboardFigures::priorityEmoji(w.item.priority) + QLatin1Char(' ') + w.item.name;
        auto* label = Labels::body(QString(), row);
        label->setObjectName(QStringLiteral("wishName"));
        label->setFixedWidth(200);
        // The name is cut to the label's fixed 200 px. The full name is kept as the accessible
        // name and becomes a tooltip only when it was cut.
        label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, 200));
        label->setAccessibleName(name);
        if (label->text() != name)
            tooltips::set(label, name);
        layout->addWidget(label);

        auto* bar = new ProgressBar(w.progress, Theme::violet(), 8, row);
        bar->setAccessibleName(w.item.name);
        // A stretch of 1 lets the bar take whatever width is left after the ring, the fixed-width
        // name and the amounts.
        layout->addWidget(bar, 1);

        auto* text = Labels::secondary(amountsOf(w), Theme::TextStyle::Caption, row);
        text->setObjectName(QStringLiteral("wishAmounts"));
        // Using the label's own size hint as well keeps the label at least as wide as the space
        // its text asks for, even if that is more than the measured width.
        text->setFixedWidth(std::max(amountsWidth, text->sizeHint().width()));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a11y::readWithCaption(text, w.item.name);
        layout->addWidget(text);
        m_rows->addWidget(row);
    }
}

int WishlistCard::rowCount() const
{
    return m_rows->count();
}

} // namespace kv
