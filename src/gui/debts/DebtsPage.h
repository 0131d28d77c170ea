#pragma once

#include "core/model/AppData.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace kv {

class AppStore;
class LedgerFigures;
class DebtColumn;
class DocumentChange;
class EmptyHint;
class StatCard;

// The "Debts & Credit" page: the three totals in the base currency over two columns, money the user
// owes and money owed to the user, unsettled debts first. It carries out what a card asks for:
// settle or unsettle, delete (at once, without asking), and the editor, payment and history sheets.
// Everything shown is read from the store when the debts, rates or settings change.
class DebtsPage : public QWidget
{
    Q_OBJECT

public:
    explicit DebtsPage(AppStore& store, QWidget* parent = nullptr);
    // With the figures cache the window keeps: the payment sheet reads the wallets' balances there.
    DebtsPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);
    ~DebtsPage() override;

    static QString emptyText();

    DebtEditorSheet* openAdd();
    DebtEditorSheet* openEditor(const Debt& debt);
    PaymentSheet* openPayment(const Debt& debt);
    DebtPaymentsSheet* openHistory(const Debt& debt);
    void toggleSettled(const Debt& debt);
    void deleteDebt(const Debt& debt);

    // Recomputes everything shown.
    void refresh();

private:
    void onDocumentChanged(const DocumentChange& change);
    void connectColumn(DebtColumn* column);

    AppStore& m_store;
    LedgerFigures* m_figures = nullptr;
    QPushButton* m_add;
    QHBoxLayout* m_totals;
    StatCard* m_iOwe;
    StatCard* m_owedToMe;
    StatCard* m_net;
    bool m_netPositive = true;
    EmptyHint* m_empty;
    QScrollArea* m_scroll;
    DebtColumn* m_iOweColumn;
    DebtColumn* m_owedToMeColumn;
    OpenOnce<DebtEditorSheet> m_editor;
    OpenOnce<PaymentSheet> m_payment;
    OpenOnce<DebtPaymentsSheet> m_history;
};

// Registers the Debts page with the main window's page registry.
void registerDebtsPage();

} // namespace kv
