#pragma once

#include "core/finance/HoldingFigures.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace kv {

class PageHeader;

class AdaptiveGridLayout;
class AppStore;
class BusyButton;
class DocumentChange;
class EmptyHint;
class GridMotion;
class HoldingCard;
class HoldingEditorSheet;
class StatCard;

// The Investments section: portfolio value, invested and gain in the base currency, one card per
// holding, and the live crypto price update. Totals are worked out once per change of the holdings,
// rates or settings; cards update in place.
class InvestmentsPage : public QWidget
{
    Q_OBJECT

public:
    explicit InvestmentsPage(AppStore& store, QWidget* parent = nullptr);

    HoldingEditorSheet* openAddHolding();
    HoldingEditorSheet* openEditor(const Holding& holding);
    // Removes every holding with this id at once.
    void remove(const QUuid& id);
    void updatePrices();

    // For tests.
    const PortfolioTotals& totals() const { return m_totals; }
    bool gainTileShowsGain() const { return m_gainUp; }
    int refreshCount() const { return m_refreshes; }

private:
    void buildHeader(PageHeader* header);
    void onDocumentChanged(const DocumentChange& change);
    // The totals and the cards.
    void refresh();
    void refreshTotals();
    void refreshGainTile();
    void refreshUpdateButton();

    AppStore& m_store;
    PortfolioTotals m_totals;
    QHBoxLayout* m_totalsRow = nullptr;
    StatCard* m_value = nullptr;
    StatCard* m_invested = nullptr;
    StatCard* m_gain = nullptr;
    bool m_gainUp = true;
    EmptyHint* m_empty = nullptr;
    QWidget* m_gridHost = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
    GridMotion* m_gridMotion = nullptr;
    QList<HoldingCard*> m_cards;
    BusyButton* m_update = nullptr;
    QPushButton* m_add = nullptr;
    OpenOnce<QDialog> m_sheet;
    int m_refreshes = 0;
};

// Registers the Investments page with the main window's page registry.
void registerInvestmentsPage();

} // namespace kv
