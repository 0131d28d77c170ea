#pragma once

#include "core/finance/WalletFigures.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace kv {

class PageHeader;

class AccountSummaryCard;
class AdaptiveGridLayout;
class AppStore;
class DocumentChange;
class EmptyHint;
class GridMotion;
class LedgerFigures;
class NetWorthChartCard;
class StatCard;
class TransferSheet;
class WalletCard;
class WalletEditorSheet;

// The Accounts section: net worth, assets and liabilities, the account summary, six months of net
// worth and one card per active wallet. Its figures are worked out once per document change
// (WalletFigures::overview) and handed to the cards, which update in place.
class WalletsPage : public QWidget
{
    Q_OBJECT

public:
    WalletsPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);

    WalletEditorSheet* openAddWallet();
    WalletEditorSheet* openEditor(const Account& account);
    TransferSheet* openTransfer();
    QDialog* openStatementImport();
    // Sets `archived` on the first stored wallet with this id; nothing when none has it.
    void archive(const QUuid& id);

    // For tests.
    const WalletsOverview& overview() const { return m_overview; }
    bool netWorthTileIsGreen() const { return m_netWorthUp; }
    int refreshCount() const { return m_refreshes; }

private:
    void buildHeader(PageHeader* header);
    void onDocumentChanged(const DocumentChange& change);
    void refresh();
    void refreshTotals();
    void refreshCards();

    AppStore& m_store;
    LedgerFigures& m_ledgerFigures;
    WalletsOverview m_overview;
    QHBoxLayout* m_totalsRow = nullptr;
    StatCard* m_netWorth = nullptr;
    bool m_netWorthUp = true;
    StatCard* m_assets = nullptr;
    StatCard* m_liabilities = nullptr;
    AccountSummaryCard* m_summary = nullptr;
    NetWorthChartCard* m_chart = nullptr;
    EmptyHint* m_empty = nullptr;
    QWidget* m_gridHost = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
    GridMotion* m_gridMotion = nullptr;
    QList<WalletCard*> m_cards;
    QPushButton* m_import = nullptr;
    QPushButton* m_transfer = nullptr;
    QPushButton* m_add = nullptr;
    OpenOnce<QDialog> m_sheet;
    int m_refreshes = 0;
};

// Registers the Accounts page with the main window's page registry.
void registerWalletsPage();

} // namespace kv
