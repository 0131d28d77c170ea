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
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AdaptiveGridLayout.h"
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
constexpr int kEmptyHeight = 200;

QPushButton* actionButton(const QString& symbol, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(icons::icon(symbol), text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

WalletsPage::WalletsPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_ledgerFigures(figures)
{
    setObjectName(QStringLiteral("walletsPage"));
    setWindowTitle(QStringLiteral("Accounts"));
    auto* frame = new PageFrame(this, QStringLiteral("Accounts"));
    buildHeader(frame->header());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("walletsContent"));
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(PageFrame::surfaceMargins());
    blocks->setSpacing(kBlockSpacing);

    m_totalsRow = new QHBoxLayout;
    m_totalsRow->setSpacing(kTileSpacing);
    m_netWorth = new StatCard(QStringLiteral("Net worth"), QString(), QStringLiteral("chart.line.uptrend.xyaxis"),
                              Theme::green(), std::nullopt, content);
    m_assets = new StatCard(QStringLiteral("Assets"), QString(), QStringLiteral("arrow.up.right"), Theme::green(),
                            std::nullopt, content);
    m_liabilities = new StatCard(QStringLiteral("Liabilities"), QString(), QStringLiteral("arrow.down.right"),
                                 Theme::negative(), QStringLiteral("incl. debts you owe"), content);
    m_netWorth->setObjectName(QStringLiteral("netWorthTile"));
    m_assets->setObjectName(QStringLiteral("assetsTile"));
    m_liabilities->setObjectName(QStringLiteral("liabilitiesTile"));
    for (StatCard* tile : {m_netWorth, m_assets, m_liabilities})
        m_totalsRow->addWidget(tile, 1, Qt::AlignVCenter);
    blocks->addLayout(m_totalsRow);

    m_summary = new AccountSummaryCard(content);
    blocks->addWidget(m_summary);
    m_chart = new NetWorthChartCard(content);
    blocks->addWidget(m_chart);

    m_empty = new EmptyHint(QStringLiteral("No wallets yet.\nAdd your bank accounts, credit cards, cash, mobile money, "
                                           "and investments to see balances and net worth."),
                            content);
    m_empty->setObjectName(QStringLiteral("walletsEmpty"));
    m_empty->setMinimumHeight(kEmptyHeight);
    blocks->addWidget(m_empty);

    m_gridHost = new QWidget(content);
    m_gridHost->setObjectName(QStringLiteral("walletsGrid"));
    a11y::setRole(m_gridHost, QAccessible::Grouping);
    m_gridHost->setAccessibleName(QStringLiteral("Wallets"));
    m_grid = new AdaptiveGridLayout(kMinimumCardWidth, kCardSpacing, m_gridHost);
    m_gridMotion = new GridMotion(m_gridHost, motion::springs::walletGrid);
    blocks->addWidget(m_gridHost);
    blocks->addStretch(1);
    frame->addScrollingBody(content, QStringLiteral("walletsScroll"));

    connect(&store, &AppStore::documentChanged, this, &WalletsPage::onDocumentChanged);
    refresh();
}

void WalletsPage::buildHeader(PageHeader* header)
{
    m_import = actionButton(QStringLiteral("building.columns"), QStringLiteral("Import statement"),
                            QStringLiteral("importStatementButton"), header);
    m_import->setToolTip(QStringLiteral("Import a bank/mobile-money statement; AI sorts it into the right wallet"));
    m_import->setEnabled(PageRegistry::hasSheet(SheetKind::StatementImport));
    m_transfer = actionButton(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Transfer"),
                              QStringLiteral("transferButton"), header);
    m_add =
        actionButton(QStringLiteral("plus"), QStringLiteral("Add Wallet"), QStringLiteral("addWalletButton"), header);
    header->addActionWidget(m_import);
    header->addActionWidget(m_transfer);
    header->addActionWidget(m_add);
    connect(m_import, &QPushButton::clicked, this, &WalletsPage::openStatementImport);
    connect(m_transfer, &QPushButton::clicked, this, &WalletsPage::openTransfer);
    connect(m_add, &QPushButton::clicked, this, &WalletsPage::openAddWallet);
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
    ++m_refreshes;
    m_overview = m_ledgerFigures.walletsOverview(Clock::now());
    refreshTotals();
    const QString symbol = money::baseSymbol(m_store.data());
    m_summary->setVisible(m_overview.summary.has_value());
    if (m_overview.summary)
        m_summary->setSummary(*m_overview.summary, symbol);
    m_chart->setVisible(m_overview.showsChart);
    if (m_overview.showsChart)
        m_chart->setHistory(m_overview.history, symbol);
    refreshCards();
    m_transfer->setEnabled(m_overview.active.size() >= 2);
}

void WalletsPage::refreshTotals()
{
    const QString symbol = money::baseSymbol(m_store.data());
    const NetWorthFigures& t = m_overview.totals;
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
    const QList<Account>& active = m_overview.active;
    m_gridMotion->capture();
    // A card follows its wallet by id: an archived wallet's own card leaves, the others stay (and
    // slide into its place), and an edit in place only refreshes its card.
    QHash<QUuid, QList<WalletCard*>> byId;
    for (WalletCard* card : std::as_const(m_cards))
        byId[card->account().id].append(card);
    QList<WalletCard*> cards;
    cards.reserve(active.size());
    for (qsizetype i = 0; i < active.size(); ++i) {
        QList<WalletCard*>& same = byId[active.at(i).id];
        if (!same.isEmpty()) {
            WalletCard* card = same.takeFirst();
            card->setAccount(active.at(i), m_overview.activeBalances.at(i));
            cards.append(card);
            continue;
        }
        auto* card = new WalletCard(m_store, active.at(i), m_overview.activeBalances.at(i), m_gridHost);
        // The menu may have stayed open over a change: the wallet is read again by its id.
        connect(card, &WalletCard::editRequested, this, [this](const Account& a) {
            const auto& stored = m_store.data().accounts;
            const auto it = std::find_if(stored.begin(), stored.end(), [&](const Account& s) { return s.id == a.id; });
            if (it != stored.end())
                openEditor(*it);
        });
        connect(card, &WalletCard::archiveRequested, this, &WalletsPage::archive);
        m_grid->addWidget(card);
        cards.append(card);
    }
    for (const QList<WalletCard*>& gone : std::as_const(byId)) {
        for (WalletCard* card : gone) {
            m_gridMotion->depart(card);
            // The change may come from this card's own menu, still on the stack.
            retireLater(card, m_grid);
        }
    }
    m_cards = cards;
    m_grid->reorder(QList<QWidget*>(cards.cbegin(), cards.cend()));
    m_empty->setVisible(active.isEmpty());
    m_gridHost->setVisible(!active.isEmpty());
    m_gridMotion->play();
}

WalletEditorSheet* WalletsPage::openAddWallet()
{
    // The base currency as it is set at the moment the sheet opens.
    return qobject_cast<WalletEditorSheet*>(m_sheet.show(
        [&] { return new WalletEditorSheet(m_store, WalletFigures::newWallet(m_store.data()), true, this); }));
}

WalletEditorSheet* WalletsPage::openEditor(const Account& account)
{
    return qobject_cast<WalletEditorSheet*>(
        m_sheet.show([&] { return new WalletEditorSheet(m_store, account, false, this); }));
}

TransferSheet* WalletsPage::openTransfer()
{
    return qobject_cast<TransferSheet*>(m_sheet.show([&] { return new TransferSheet(m_store, this); }));
}

QDialog* WalletsPage::openStatementImport()
{
    return m_sheet.show([this] {
        return PageRegistry::createSheet(SheetKind::StatementImport, SheetRequest{m_store, this});
    });
}

void WalletsPage::archive(const QUuid& id)
{
    const auto& stored = m_store.data().accounts;
    if (std::none_of(stored.begin(), stored.end(), [&](const Account& a) { return a.id == id; }))
        return;
    m_store.edit(DocumentChange::Accounts, [&](AppData& d) { WalletRecords::archive(d.accounts, id); });
}

void registerWalletsPage()
{
    PageRegistry::registerPage(Section::Accounts, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new WalletsPage(store, figures, parent);
    });
}

} // namespace kv
