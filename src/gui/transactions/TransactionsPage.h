#pragma once

#include "core/model/Transaction.h"
#include "gui/shell/Pages.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QPushButton;
class QTimer;

namespace kv {

class AppStore;
class BulkBar;
class LedgerActions;
class LedgerFileMenu;
class LedgerFilterBar;
class LedgerListArea;
class LedgerListView;
class LedgerModel;
class LedgerSelection;
class PageHeader;
class SpeechService;
class TransactionRowDelegate;
class UndoBanner;

// The Transactions page: the filter bar with its period chip and net, and the ledger in day groups.
// Built once, as its ledger at 100k transactions takes a while to lay out, and started afresh each
// time the section is chosen; none of its state is saved. Set aside, it keeps following the
// document, as its rows follow a change in place where catching up when chosen again would lay the
// whole ledger out anew; its import's busy state is the store's, so it shows whichever way.
class TransactionsPage : public QWidget, public KeptPage
{
    Q_OBJECT

public:
    explicit TransactionsPage(AppStore& store, QWidget* parent = nullptr);
    ~TransactionsPage() override;

    static QString emptyLedgerText();
    static QString noMatchText();

    const LedgerFilter& filter() const;
    // Sets every filter at once and shows the values in the filter bar.
    void setFilter(const LedgerFilter& filter);
    void clearPeriod();

    // Selects the rows of these ids. Hidden rows stay selected when a filter changes and through
    // Ctrl and Shift gestures; a plain click replaces the whole selection. Ids of transactions that
    // no longer exist leave it with every change of the document.
    void setSelection(const QSet<QUuid>& ids);

    // Copies a drill-down request from the store into the filters and consumes it.
    void applyDrilldown();

    // The section was chosen again: its state starts as on a page built anew.
    void startAfresh() override;

    // Opens the editor (one at a time) and returns it; the dialog deletes itself when closed.
    TransactionEditorSheet* openEditor(const Transaction& tx, bool isNew);
    TransactionEditorSheet* openNewTransaction();

    // Presents the AI quick-add sheet (one at a time) with the page's dictation service; the
    // sheet deletes itself when closed.
    QuickAddSheet* openQuickAdd();
    static QString quickAddHelp();

    // Opens the statement import (one at a time); null while no folder registered it, and
    // "Import bank statement (AI)…" is disabled then.
    QDialog* openStatementImport();

private:
    // The list and its empty and busy states, not yet placed on the page.
    void buildRows();
    void buildHeader(PageHeader* header);
    QWidget* buildActionStrip();
    void refreshFromStore();
    // Brings the pickers' entries up to date with the categories and tags the rows use.
    void refreshPickers();
    void refreshSummary();
    void refreshActions();
    void onFilterWidgetChanged();
    void editRow(int row);
    QWidget* buildImportExportButton();
    void showRowMenu(const QPoint& pos);
    void selectionCountChanged();

    AppStore& m_store;
    // Created once for the page's lifetime; only the quick-add sheet dictates with it.
    SpeechService* m_speech;
    LedgerModel* m_model;
    TransactionRowDelegate* m_delegate;
    LedgerSelection* m_selection = nullptr;
    LedgerActions* m_actions = nullptr;

    LedgerFilterBar* m_filterBar = nullptr;
    QPushButton* m_quickAdd = nullptr;
    QPushButton* m_add = nullptr;
    LedgerFileMenu* m_fileMenu = nullptr;
    UndoBanner* m_undoBanner = nullptr;
    BulkBar* m_bulkBar = nullptr;
    QTimer* m_barDelay = nullptr; // holds the bulk bar back while a double click may follow
    LedgerListArea* m_rows = nullptr;
    LedgerListView* m_list = nullptr;
    OpenOnce<TransactionEditorSheet> m_editor;
    OpenOnce<QuickAddSheet> m_quickAddSheet;
    OpenOnce<QDialog> m_statementImport;
};

// Registers the Transactions page with the main window's page registry.
void registerTransactionsPage();

} // namespace kv
