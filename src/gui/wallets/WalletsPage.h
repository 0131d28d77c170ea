#pragma once

#include "core/figures/FiguresWait.h"
#include "core/finance/WalletFigures.h"
#include "gui/widgets/CardGridPage.h"

class QPushButton;

namespace kv {

class AccountSummaryCard;
class AppStore;
class DocumentChange;
class LedgerFigures;
class NetWorthChartCard;
class StatCard;
class TransferSheet;
class WalletEditorSheet;

// The Accounts section: net worth, assets and liabilities, the account summary, six months of net
// worth and one card per active wallet. Its figures are worked out once per document change
// (WalletFigures::overview) and handed to the cards, which update in place.
class WalletsPage : public CardGridPage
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

private:
    void onDocumentChanged(const DocumentChange& change);
    void refresh();
    void refreshTotals();
    void refreshCards();

    AppStore& m_store;
    LedgerFigures& m_ledgerFigures;
    FiguresWait m_figuresWait;
    QPushButton* m_import;
    QPushButton* m_transfer;
    QPushButton* m_add;
    WalletsOverview m_overview;
    StatCard* m_netWorth = nullptr;
    bool m_netWorthUp = true;
    StatCard* m_assets = nullptr;
    StatCard* m_liabilities = nullptr;
    AccountSummaryCard* m_summary = nullptr;
    NetWorthChartCard* m_chart = nullptr;
};

// Registers the Accounts page with the main window's page registry.
void registerWalletsPage();

} // namespace kv
