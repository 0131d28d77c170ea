#pragma once

#include "core/model/Transaction.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerVocabulary.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace kv {

class AppStore;
class BulkBar;
class EmptyHint;
class LedgerActions;
class LedgerFilterBar;
class LedgerListView;
class LedgerModel;
class LedgerSelection;
class PageHeader;
class SpeechService;
class TransactionRowDelegate;
class UndoBanner;

// The Transactions page: the filter bar with its period chip and net, and the ledger in day groups.
// Built anew each time the section is chosen; none of its state is saved.
class TransactionsPage : public QWidget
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
    // The stack of the empty hint and the list, not yet placed on the page.
    void buildRows();
    void buildHeader(PageHeader* header);
    QWidget* buildActionStrip();
    void refreshFromStore();
    // Brings the pickers' entries up to date, following the store's last change when it can.
    void refreshPickers(bool followChange);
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
    LedgerVocabulary m_vocabulary;
    quint64 m_vocabularyRevision = 0; // the store's revision the vocabulary describes

    LedgerFilterBar* m_filterBar = nullptr;
    QPushButton* m_quickAdd = nullptr;
    QPushButton* m_add = nullptr;
    UndoBanner* m_undoBanner = nullptr;
    BulkBar* m_bulkBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    EmptyHint* m_empty = nullptr;
    LedgerListView* m_list = nullptr;
    OpenOnce<TransactionEditorSheet> m_editor;
    OpenOnce<QuickAddSheet> m_quickAddSheet;
    OpenOnce<QDialog> m_statementImport;
};

// Registers the Transactions page with the main window's page registry.
void registerTransactionsPage();

} // namespace kv
