#pragma once

#include "gui/shell/Pages.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;

namespace kv {

class ActivityCard;
class AlertsCard;
class AppStore;
class BudgetCard;
class HeroCard;
class IncomeCard;
class LedgerFigures;
class MonthTiles;
class ProjectionCard;
class SpeechService;
class SpendingCard;
class WishlistCard;

// The overview page: greeting, net-worth card and month tiles, then the cards, in one scrolling
// column. Everything it shows is worked out from the store on every change while it is on screen,
// and anew each time its section is chosen; the page itself writes nothing, only the two sheets it
// opens do. The window keeps it once built: its cards and chart cost more to make than to refresh.
// Set aside, it stops following the document and catches up in startAfresh(), as a refresh costs
// a pass over the figures that nobody would see, and its sheets close and its dictation service is
// made anew, as they would go with a page that goes, so nothing it started listens or waits unseen.
class DashboardPage : public QWidget, public KeptPage
{
    Q_OBJECT

public:
    DashboardPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);
    ~DashboardPage() override;

    static QString quickAddHelp();

    // Recomputes every figure from the store; while the figures are summed anew on a worker (after
    // a change all over the ledger), once they are in.
    void refresh();

    // The two actions of the page; each sheet is opened once and raised while it is up.
    QDialog* openQuickAdd();
    QDialog* openNewTransaction();

    void startAfresh() override;
    void setAside() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildColumn();
    void makeSpeech();

    AppStore& m_store;
    LedgerFigures& m_ledgerFigures;
    SpeechService* m_speech = nullptr;
    bool m_setAside = false;
    bool m_waitingForFigures = false;
    OpenOnce<QDialog> m_editor;
    OpenOnce<QDialog> m_quickAdd;

    QPushButton* m_quickAddButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_greeting = nullptr;
    HeroCard* m_hero = nullptr;
    MonthTiles* m_tiles = nullptr;
    AlertsCard* m_alerts = nullptr;
    SpendingCard* m_spending = nullptr;
    IncomeCard* m_income = nullptr;
    BudgetCard* m_budgets = nullptr;
    ProjectionCard* m_projection = nullptr;
    WishlistCard* m_wishes = nullptr;
    ActivityCard* m_activity = nullptr;
};

// Registers the Dashboard page with the main window's page registry.
void registerDashboardPage();

} // namespace kv
