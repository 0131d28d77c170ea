#include "gui/investments/InvestmentsPage.h"

#include "core/finance/Money.h"
#include "core/store/AppStore.h"
#include "core/store/PricesService.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AdaptiveGridLayout.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/GridMotion.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/RetireLater.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

constexpr int kBlockSpacing = 18;
constexpr int kTileSpacing = 12;
constexpr int kMinimumCardWidth = 260;
constexpr int kCardSpacing = 14;
constexpr int kEmptyHeight = 180;

} // namespace

InvestmentsPage::InvestmentsPage(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("investmentsPage"));
    setWindowTitle(QStringLiteral("Investments"));
    auto* frame = new PageFrame(this, QStringLiteral("Investments"));
    buildHeader(frame->header());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("investmentsContent"));
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(PageFrame::surfaceMargins());
    blocks->setSpacing(kBlockSpacing);

    m_totalsRow = new QHBoxLayout;
    m_totalsRow->setSpacing(kTileSpacing);
    // Theme::indigo stands for the platform's blue: colours come from the theme only.
    m_value = new StatCard(QStringLiteral("Portfolio value"), QString(), QStringLiteral("chart.pie.fill"),
                           Theme::indigo(), std::nullopt, content);
    m_invested = new StatCard(QStringLiteral("Invested"), QString(), QStringLiteral("banknote"),
                              Theme::secondaryLabel(), std::nullopt, content);
    m_gain = new StatCard(QStringLiteral("Gain / loss"), QString(), QStringLiteral("arrow.up.right"), Theme::green(),
                          std::nullopt, content);
    m_value->setObjectName(QStringLiteral("portfolioValueTile"));
    m_invested->setObjectName(QStringLiteral("investedTile"));
    m_gain->setObjectName(QStringLiteral("gainTile"));
    for (StatCard* tile : {m_value, m_invested, m_gain})
        m_totalsRow->addWidget(tile, 1, Qt::AlignVCenter);
    blocks->addLayout(m_totalsRow);

    m_empty = new EmptyHint(QStringLiteral("No investments yet.\nAdd shares or crypto to track their value and feed it "
                                           "into your net worth. Crypto prices update live; enter stock prices "
                                           "manually."),
                            content);
    m_empty->setObjectName(QStringLiteral("investmentsEmpty"));
    m_empty->setMinimumHeight(kEmptyHeight);
    blocks->addWidget(m_empty);

    m_gridHost = new QWidget(content);
    m_gridHost->setObjectName(QStringLiteral("holdingsGrid"));
    a11y::setRole(m_gridHost, QAccessible::Grouping);
    m_gridHost->setAccessibleName(QStringLiteral("Holdings"));
    m_grid = new AdaptiveGridLayout(kMinimumCardWidth, kCardSpacing, m_gridHost);
    m_gridMotion = new GridMotion(m_gridHost, motion::springs::holdingGrid);
    blocks->addWidget(m_gridHost);
    blocks->addStretch(1);
    frame->addScrollingBody(content, QStringLiteral("investmentsScroll"));

    connect(&store, &AppStore::documentChanged, this, &InvestmentsPage::onDocumentChanged);
    connect(&store.prices(), &PricesService::busyChanged, this, &InvestmentsPage::refreshUpdateButton);
    refresh();
}

void InvestmentsPage::buildHeader(PageHeader* header)
{
    m_update = new BusyButton(icons::icon(QStringLiteral("arrow.clockwise")), QStringLiteral("Update prices"), header);
    m_update->setObjectName(QStringLiteral("updatePricesButton"));
    m_update->setToolTip(QStringLiteral("Fetch live crypto prices (CoinGecko)"));
    m_update->setAutoDefault(false);
    m_add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add Holding"), header);
    m_add->setObjectName(QStringLiteral("addHoldingButton"));
    m_add->setAutoDefault(false);
    header->addActionWidget(m_update);
    header->addActionWidget(m_add);
    connect(m_update, &QPushButton::clicked, this, &InvestmentsPage::updatePrices);
    connect(m_add, &QPushButton::clicked, this, &InvestmentsPage::openAddHolding);
}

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
    ++m_refreshes;
    const AppData& data = m_store.data();
    m_totals = HoldingFigures::portfolio(data);
    const QString symbol = money::baseSymbol(data);
    m_value->setMoney(m_totals.value, symbol);
    m_invested->setMoney(m_totals.invested, symbol);
    refreshGainTile();
    m_gain->setMoney(m_totals.gain, symbol);
    m_gain->setSubtitle(m_totals.percentText);
    refreshUpdateButton();
}

void InvestmentsPage::refresh()
{
    refreshTotals();
    const QList<Holding>& holdings = m_store.data().holdings;
    m_gridMotion->capture();
    // A card follows its holding by id: a deleted holding's own card leaves, the others stay (and
    // slide into its place), and an edit in place only refreshes its card.
    QHash<QUuid, QList<HoldingCard*>> byId;
    for (HoldingCard* card : std::as_const(m_cards))
        byId[card->holding().id].append(card);
    QList<HoldingCard*> cards;
    cards.reserve(holdings.size());
    for (qsizetype i = 0; i < holdings.size(); ++i) {
        QList<HoldingCard*>& same = byId[holdings.at(i).id];
        if (!same.isEmpty()) {
            HoldingCard* card = same.takeFirst();
            card->setHolding(holdings.at(i));
            cards.append(card);
            continue;
        }
        auto* card = new HoldingCard(holdings.at(i), m_gridHost);
        // The menu may have stayed open over a change: the holding is read again by its id.
        connect(card, &HoldingCard::editRequested, this, [this](const Holding& h) {
            const auto& stored = m_store.data().holdings;
            const auto it = std::find_if(stored.begin(), stored.end(), [&](const Holding& s) { return s.id == h.id; });
            if (it != stored.end())
                openEditor(*it);
        });
        connect(card, &HoldingCard::deleteRequested, this, &InvestmentsPage::remove);
        m_grid->addWidget(card);
        cards.append(card);
    }
    for (const QList<HoldingCard*>& gone : std::as_const(byId)) {
        for (HoldingCard* card : gone) {
            m_gridMotion->depart(card);
            // The change may come from this card's own menu, still on the stack.
            retireLater(card, m_grid);
        }
    }
    m_cards = cards;
    m_grid->reorder(QList<QWidget*>(cards.cbegin(), cards.cend()));
    m_empty->setVisible(holdings.isEmpty());
    m_gridHost->setVisible(!holdings.isEmpty());
    m_gridMotion->play();
}

void InvestmentsPage::refreshGainTile()
{
    const bool up = m_totals.gain >= 0;
    if (up == m_gainUp)
        return;
    m_gain->setLook(up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
                    up ? Theme::green() : Theme::negative());
    m_gainUp = up;
}

void InvestmentsPage::refreshUpdateButton()
{
    const bool busy = m_store.prices().busy();
    m_update->setBusy(busy);
    m_update->setEnabled(!busy && HoldingFigures::hasCrypto(m_store.data()));
}

void InvestmentsPage::updatePrices()
{
    if (m_store.prices().busy() || !HoldingFigures::hasCrypto(m_store.data()))
        return;
    // The store owns the request and its busy flag, and the update lands even when the page is gone
    // meanwhile (the section changed); the page follows it through the store's signals.
    m_store.prices().refresh(nullptr, {});
}

HoldingEditorSheet* InvestmentsPage::openAddHolding()
{
    return qobject_cast<HoldingEditorSheet*>(m_sheet.show(
        [&] { return new HoldingEditorSheet(m_store, HoldingFigures::newHolding(m_store.data()), true, this); }));
}

HoldingEditorSheet* InvestmentsPage::openEditor(const Holding& holding)
{
    return qobject_cast<HoldingEditorSheet*>(
        m_sheet.show([&] { return new HoldingEditorSheet(m_store, holding, false, this); }));
}

void InvestmentsPage::remove(const QUuid& id)
{
    const auto& stored = m_store.data().holdings;
    if (std::none_of(stored.begin(), stored.end(), [&](const Holding& h) { return h.id == id; }))
        return;
    m_store.edit(DocumentChange::Holdings, [&](AppData& d) { HoldingRecords::remove(d.holdings, id); });
}

void registerInvestmentsPage()
{
    PageRegistry::registerPage(Section::Investments, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new InvestmentsPage(store, parent);
    });
}

} // namespace kv
