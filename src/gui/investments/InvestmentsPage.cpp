/*
 * Shows the investments section: three total tiles in the base currency, a grid with one card per
 * stored holding, and header actions for a live crypto price update and for adding a holding. The
 * constructor builds the page from a CardGridPage description, wires the two actions, and
 * subscribes to the store's document changes and to the price service's busy signal. A change of
 * the holdings recomputes the totals and then passes the holdings' ids to arrange, with a factory
 * for new cards and an updater for kept ones; a change of rates or settings recomputes the totals
 * only. Adds and edits go through an editor sheet, and a deletion through one store edit.
 */
#include "gui/investments/InvestmentsPage.h"

#include "core/finance/Money.h"
#include "core/store/AppStore.h"
#include "core/store/PricesService.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QPushButton>

namespace kv {
namespace {

// Height handed to the page's empty hint through the page description.
constexpr int kEmptyHeight = 180;

} // namespace

// The buttons are picked by their index in .actions, so that list and the action(0) and action(1)
// initialisers must stay in the same order; qobject_cast yields null if the first action is not a
// BusyButton.
InvestmentsPage::InvestmentsPage(AppStore& store, QWidget* parent)
    : CardGridPage(
          {.title = QStringLiteral("Investments"),
           .pageName = QStringLiteral("investmentsPage"),
           .contentName = QStringLiteral("investmentsContent"),
           .scrollName = QStringLiteral("investmentsScroll"),
           .emptyName = QStringLiteral("investmentsEmpty"),
           .emptyText =
               QStringLiteral("No investments yet.\nAdd shares or crypto to track their value and feed it into "
                              "your net worth. Crypto prices update live; enter stock prices manually."),
           .emptyHeight = kEmptyHeight,
           .gridName = QStringLiteral("holdingsGrid"),
           .gridReading = QStringLiteral("Holdings"),
           .gridMotion = motion::springs::holdingGrid,
           .actions = {{QStringLiteral("arrow.clockwise"), QStringLiteral("Update prices"),
                        QStringLiteral("updatePricesButton"), QStringLiteral("Fetch live crypto prices (CoinGecko)"),
                        true},
                       {QStringLiteral("plus"), QStringLiteral("Add Holding"), QStringLiteral("addHoldingButton")}}},
          parent)
    , m_store(store)
    , m_update(qobject_cast<BusyButton*>(action(0)))
    , m_add(action(1))
{
    connect(m_update, &QPushButton::clicked, this, &InvestmentsPage::updatePrices);
    connect(m_add, &QPushButton::clicked, this, &InvestmentsPage::openAddHolding);
    // Theme::indigo stands for the platform's blue: colours come from the theme only.
    m_value = addTotal(QStringLiteral("Portfolio value"), QStringLiteral("chart.pie.fill"), Theme::indigo(),
                       QStringLiteral("portfolioValueTile"));
    m_invested = addTotal(QStringLiteral("Invested"), QStringLiteral("banknote"), Theme::secondaryLabel(),
                          QStringLiteral("investedTile"));
    m_gain = addTotal(QStringLiteral("Gain / loss"), QStringLiteral("arrow.up.right"), Theme::green(),
                      QStringLiteral("gainTile"));

    // Both subscriptions come before the first refresh, so the tiles and cards are filled once at
    // construction and then only on changes.
    connect(&store, &AppStore::documentChanged, this, &InvestmentsPage::onDocumentChanged);
    // The update button follows the price service's own busy flag, so its spinner and enabled
    // state match the running request whoever started it.
    connect(&store.prices(), &PricesService::busyChanged, this, &InvestmentsPage::refreshUpdateButton);
    refresh();
}

// When a change touches the holdings and rates at once, the first branch wins; refresh recomputes
// the totals too, so nothing is lost.
void InvestmentsPage::onDocumentChanged(const DocumentChange& change)
{
    // Transactions never reach these figures, so the ledger's changes cost nothing here. A card
    // tells its holding in the holding's own currency: rates and settings reach the totals only.
    if (change.touches(DocumentChange::Holdings))
        refresh();
    else if (change.touches(DocumentChange::FxRates | DocumentChange::Settings))
        refreshTotals();
}

void InvestmentsPage::refreshTotals()
{
    countRefresh();
    const AppData& data = m_store.data();
    // The totals are kept in m_totals because refreshGainTile reads the gain from there instead of
    // recomputing it.
    m_totals = HoldingFigures::portfolio(data);
    const QString symbol = money::baseSymbol(data);
    m_value->setMoney(m_totals.value, symbol);
    m_invested->setMoney(m_totals.invested, symbol);
    // Must come after m_totals is set, since the tile's arrow and colour are chosen from the new
    // gain.
    refreshGainTile();
    m_gain->setMoney(m_totals.gain, symbol);
    m_gain->setSubtitle(m_totals.percentText);
    // Whether the update button is on depends on the holdings containing crypto, so it is
    // rechecked with every totals pass.
    refreshUpdateButton();
}

void InvestmentsPage::refresh()
{
    // Totals first, so the tiles are current even when arrange keeps every existing card.
    refreshTotals();
    const QList<Holding>& holdings = m_store.data().holdings;
    QList<QUuid> ids;
    ids.reserve(holdings.size());
    for (const Holding& holding : holdings)
        ids.append(holding.id);
    arrange(
        ids,
        [this, &holdings](qsizetype i) {
            auto* card = new HoldingCard(holdings.at(i), gridHost());
            // The card's own copy may be stale, so the editor opens on the holding stored under
            // that id now; if it is gone, no editor opens.
            connect(card, &HoldingCard::editRequested, this, [this](const Holding& holding) {
                if (const Holding* kept = stored(m_store.data().holdings, holding.id))
                    openEditor(*kept);
            });
            connect(card, &HoldingCard::deleteRequested, this, &InvestmentsPage::remove);
            return card;
        },
        [&holdings](QWidget* card, qsizetype i) { static_cast<HoldingCard*>(card)->setHolding(holdings.at(i)); });
}

void InvestmentsPage::refreshGainTile()
{
    // A gain of exactly zero counts as up. m_gainUp starts true to match the up arrow and green
    // set in the constructor, so setLook runs only when the sign flips: a gain of -50 switches to
    // the down arrow and the negative colour, and a following -20 changes nothing.
    const bool up = m_totals.gain >= 0;
    if (up == m_gainUp)
        return;
    m_gain->setLook(up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
                    up ? Theme::green() : Theme::negative());
    m_gainUp = up;
}

void InvestmentsPage::refreshUpdateButton()
{
    // The button shows busy while a request runs and is on only when idle and at least one holding
    // is crypto.
    const bool busy = m_store.prices().busy();
    m_update->setBusy(busy);
    m_update->setEnabled(!busy && HoldingFigures::hasCrypto(m_store.data()));
}

void InvestmentsPage::updatePrices()
{
    // The same conditions as the button's, because updatePrices is public and can be called
    // without the button.
    if (m_store.prices().busy() || !HoldingFigures::hasCrypto(m_store.data()))
        return;
    // The store owns the request and its busy flag, and the update lands even when the page is gone
    // meanwhile (the section changed); the page follows it through the store's signals.
    m_store.prices().refresh(nullptr, {});
}

// The sheet starts from a fresh holding made from the document and is marked new, so its primary
// action appends; the result is null if openSheet hands back anything else.
HoldingEditorSheet* InvestmentsPage::openAddHolding()
{
    return qobject_cast<HoldingEditorSheet*>(openSheet(
        [&] { return new HoldingEditorSheet(m_store, HoldingFigures::newHolding(m_store.data()), true, this); }));
}

HoldingEditorSheet* InvestmentsPage::openEditor(const Holding& holding)
{
    // isNew is false, so saving replaces the stored holding with the same id.
    return qobject_cast<HoldingEditorSheet*>(
        openSheet([&] { return new HoldingEditorSheet(m_store, holding, false, this); }));
}

void InvestmentsPage::remove(const QUuid& id)
{
    // An id no longer stored, for example from a card not yet refreshed after a merge, makes no
    // store edit at all.
    if (!stored(m_store.data().holdings, id))
        return;
    // One edit marked as a Holdings change, so the page's own change handler redraws the totals
    // and cards.
    m_store.edit(DocumentChange::Holdings, [&](AppData& d) { HoldingRecords::remove(d.holdings, id); });
}

void registerInvestmentsPage()
{
    // The factory ignores the LedgerFigures argument; this page reads everything from the store.
    PageRegistry::registerPage(Section::Investments, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new InvestmentsPage(store, parent);
    });
}

} // namespace kv
