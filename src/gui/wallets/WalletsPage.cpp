/*
 * Builds the Accounts page on the shared card-grid page: three action buttons, three total tiles,
 * a summary card, a net-worth chart and one card per active wallet. Each document change that
 * touches data the page reads calls refresh. Refresh asks the ledger figures for one wallets
 * overview and hands its totals, summary, history and active wallets with their balances to the
 * tiles, chart and cards. While the figures are not yet ready, refresh returns at once, and the
 * wait object it was given calls refresh again. The buttons open sheets through the grid page's
 * openSheet, and archiving writes to the store as one Accounts edit.
 */
#include "gui/wallets/WalletsPage.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/shell/Pages.h"
#include "gui/wallets/AccountSummaryCard.h"
#include "gui/wallets/NetWorthChartCard.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QPushButton>

namespace kv {
namespace {

// Height the grid page gives its empty-state text.
constexpr int kEmptyHeight = 200;

} // namespace

// The order of the action list fixes the indices read back below: action(0) is import, action(1)
// transfer and action(2) add, so reordering the list means changing those three initialisers too.
WalletsPage::WalletsPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : CardGridPage(
          {.title = QStringLiteral("Accounts"),
           .pageName = QStringLiteral("walletsPage"),
           .contentName = QStringLiteral("walletsContent"),
           .scrollName = QStringLiteral("walletsScroll"),
           .emptyName = QStringLiteral("walletsEmpty"),
           .emptyText = QStringLiteral("No wallets yet.\nAdd your bank accounts, credit cards, cash, mobile money, and "
                                       "investments to see balances and net worth."),
           .emptyHeight = kEmptyHeight,
           .gridName = QStringLiteral("walletsGrid"),
           .gridReading = QStringLiteral("Wallets"),
           .gridMotion = motion::springs::walletGrid,
           .actions = {{QStringLiteral("building.columns"), QStringLiteral("Import statement"),
                        QStringLiteral("importStatementButton"),
                        QStringLiteral("Import a bank/mobile-money statement; AI sorts it into the right wallet")},
                       {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Transfer"),
                        QStringLiteral("transferButton")},
                       {QStringLiteral("plus"), QStringLiteral("Add Wallet"), QStringLiteral("addWalletButton")}}},
          parent)
    , m_store(store)
    , m_ledgerFigures(figures)
    , m_figuresWait(figures, this, [this] { refresh(); })
    , m_import(action(0))
    , m_transfer(action(1))
    , m_add(action(2))
{
    // Import is enabled only when a statement-import sheet kind is registered, since that sheet is
    // only created through the registry.
    m_import->setEnabled(PageRegistry::hasSheet(SheetKind::StatementImport));
    connect(m_import, &QPushButton::clicked, this, &WalletsPage::openStatementImport);
    connect(m_transfer, &QPushButton::clicked, this, &WalletsPage::openTransfer);
    connect(m_add, &QPushButton::clicked, this, &WalletsPage::openAddWallet);
    // Net worth starts green, matching m_netWorthUp's initial true; refreshTotals changes the look
    // only when the sign flips.
    m_netWorth = addTotal(QStringLiteral("Net worth"), QStringLiteral("chart.line.uptrend.xyaxis"), Theme::green(),
                          QStringLiteral("netWorthTile"));
    m_assets = addTotal(QStringLiteral("Assets"), QStringLiteral("arrow.up.right"), Theme::green(),
                        QStringLiteral("assetsTile"));
    m_liabilities = addTotal(QStringLiteral("Liabilities"), QStringLiteral("arrow.down.right"), Theme::negative(),
                             QStringLiteral("liabilitiesTile"), QStringLiteral("incl. debts you owe"));
    m_summary = new AccountSummaryCard;
    addBlock(m_summary);
    m_chart = new NetWorthChartCard;
    addBlock(m_chart);

    // Connected before the first refresh, so a change made after this point is not missed; the
    // refresh below fills the page from the store as it stands.
    connect(&store, &AppStore::documentChanged, this, &WalletsPage::onDocumentChanged);
    refresh();
}

void WalletsPage::onDocumentChanged(const DocumentChange& change)
{
    // Everything the totals, the summary, the chart or a card reads: logos live in the settings.
    constexpr auto kRead = DocumentChange::Accounts | DocumentChange::Transactions | DocumentChange::FxRates |
                           DocumentChange::Settings | DocumentChange::Holdings | DocumentChange::Debts;
    if (change.touches(kRead))
        refresh();
}

void WalletsPage::refresh()
{
    // Every figure here is a pass over the whole ledger: while the figures are summed on a worker
    // the page shows what it showed until they are in.
    if (m_figuresWait.later())
        return;
    countRefresh();
    m_overview = m_ledgerFigures.walletsOverview(Clock::now());
    refreshTotals();
    const QString symbol = money::baseSymbol(m_store.data());
    // The summary card is hidden while the overview has no summary, and it is only given data when
    // one is present; the chart follows the same rule with showsChart.
    m_summary->setVisible(m_overview.summary.has_value());
    if (m_overview.summary)
        m_summary->setSummary(*m_overview.summary, symbol);
    m_chart->setVisible(m_overview.showsChart);
    if (m_overview.showsChart)
        m_chart->setHistory(m_overview.history, symbol);
    refreshCards();
    // A transfer needs a source and a destination, so with one active wallet the button is
    // disabled, and with two or more it is enabled.
    m_transfer->setEnabled(m_overview.active.size() >= 2);
}

void WalletsPage::refreshTotals()
{
    const QString symbol = money::baseSymbol(m_store.data());
    const NetWorthFigures& t = m_overview.totals;
    // Zero counts as up, so a net worth of 0 keeps the green look, while -1 switches it to the
    // negative colour.
    const bool up = t.netWorth >= 0;
    if (up != m_netWorthUp) {
        m_netWorth->setLook(QStringLiteral("chart.line.uptrend.xyaxis"), up ? Theme::green() : Theme::negative());
        m_netWorthUp = up;
    }
    m_netWorth->setMoney(t.netWorth, symbol);
    m_assets->setMoney(t.totalAssets, symbol);
    m_liabilities->setMoney(t.totalLiabilities, symbol);
}

void WalletsPage::refreshCards()
{
    // The ids key the grid's cards. Arrange gets a builder for a card at index i and an updater
    // for one it keeps. Both index active and activeBalances with the same i, so the two lists
    // must stay in step.
    const QList<Account>& active = m_overview.active;
    QList<QUuid> ids;
    ids.reserve(active.size());
    for (const Account& account : active)
        ids.append(account.id);
    arrange(
        ids,
        [this](qsizetype i) {
            auto* card = new WalletCard(m_store, m_overview.active.at(i), m_overview.activeBalances.at(i), gridHost());
            // Edit opens the wallet as the store holds it now, looked up by the card's id, not the
            // card's copy; if that id is no longer stored, nothing opens.
            connect(card, &WalletCard::editRequested, this, [this](const Account& account) {
                if (const Account* wallet = stored(m_store.data().accounts, account.id))
                    openEditor(*wallet);
            });
            connect(card, &WalletCard::archiveRequested, this, &WalletsPage::archive);
            return card;
        },
        [this](QWidget* card, qsizetype i) {
            static_cast<WalletCard*>(card)->setAccount(m_overview.active.at(i), m_overview.activeBalances.at(i));
        });
}

WalletEditorSheet* WalletsPage::openAddWallet()
{
    // The base currency as it is set at the moment the sheet opens.
    return qobject_cast<WalletEditorSheet*>(openSheet(
        [&] { return new WalletEditorSheet(m_store, WalletFigures::newWallet(m_store.data()), true, this); }));
}

WalletEditorSheet* WalletsPage::openEditor(const Account& account)
{
    return qobject_cast<WalletEditorSheet*>(
        openSheet([&] { return new WalletEditorSheet(m_store, account, false, this); }));
}

TransferSheet* WalletsPage::openTransfer()
{
    return qobject_cast<TransferSheet*>(openSheet([&] { return new TransferSheet(m_store, this); }));
}

QDialog* WalletsPage::openStatementImport()
{
    return openSheet([this] {
        return PageRegistry::createSheet(SheetKind::StatementImport, SheetRequest{m_store, this});
    });
}

void WalletsPage::archive(const QUuid& id)
{
    // An id that is no longer stored writes nothing, so no Accounts change is announced for it.
    if (!stored(m_store.data().accounts, id))
        return;
    // Tagged Accounts, which onDocumentChanged reads, so the store's documentChanged signal makes
    // the page refresh.
    m_store.edit(DocumentChange::Accounts, [&](AppData& d) { WalletRecords::archive(d.accounts, id); });
}

void registerWalletsPage()
{
    // The registry builds the page later, handing this factory the store, figures and parent it
    // has at that time.
    PageRegistry::registerPage(Section::Accounts, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new WalletsPage(store, figures, parent);
    });
}

} // namespace kv
