#pragma once

#include "core/finance/HoldingFigures.h"
#include "gui/widgets/CardGridPage.h"

class QPushButton;

namespace kv {

class AppStore;
class BusyButton;
class DocumentChange;
class HoldingEditorSheet;
class StatCard;

// The Investments section: portfolio value, invested and gain in the base currency, one card per
// holding, and the live crypto price update. Totals are worked out once per change of the holdings,
// rates or settings; cards update in place.
class InvestmentsPage : public CardGridPage
{
    Q_OBJECT

public:
    explicit InvestmentsPage(AppStore& store, QWidget* parent = nullptr);

    HoldingEditorSheet* openAddHolding();
    HoldingEditorSheet* openEditor(const Holding& holding);
    // Removes every holding with this id at once.
    void remove(const QUuid& id);
    void updatePrices();

private:
    void onDocumentChanged(const DocumentChange& change);
    // The totals and the cards.
    void refresh();
    void refreshTotals();
    void refreshGainTile();
    void refreshUpdateButton();

    AppStore& m_store;
    BusyButton* m_update;
    QPushButton* m_add;
    PortfolioTotals m_totals;
    StatCard* m_value = nullptr;
    StatCard* m_invested = nullptr;
    StatCard* m_gain = nullptr;
    bool m_gainUp = true;
};

// Registers the Investments page with the main window's page registry.
void registerInvestmentsPage();

} // namespace kv
