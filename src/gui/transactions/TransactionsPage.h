#pragma once

#include "core/model/Transaction.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerVocabulary.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditor.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QMenu;
class QMessageBox;
class QPushButton;
class QToolButton;
class QStackedWidget;

namespace kv {

class AppStore;
class BulkBar;
class BusyButton;
class EmptyHint;
class LedgerFileMenu;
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

    // Ids of the selected rows. Hidden rows stay selected when a filter changes and through Ctrl and
    // Shift gestures; a plain click replaces the whole selection. Ids of transactions that no
    // longer exist leave it with every change of the document.
    const QSet<QUuid>& selection() const;
    void setSelection(const QSet<QUuid>& ids);

    // Copies a drill-down request from the store into the filters and consumes it.
    void applyDrilldown();

    // Opens the editor (one at a time) and returns it; the dialog deletes itself when closed.
    TransactionEditor* openEditor(const Transaction& tx, bool isNew);
    TransactionEditor* openNewTransaction();

    // Presents the AI quick-add sheet (one at a time) with the page's dictation service; the
    // sheet deletes itself when closed.
    QuickAddSheet* openQuickAdd();
    QuickAddSheet* currentQuickAdd() const;
    static QString quickAddHelp();

    // ---- actions on rows, the selection and files
    // The row's context menu: "Edit", "Duplicate", "Delete", acting on that row only. The caller
    // owns the menu.
    QMenu* rowMenu(const Transaction& tx);
    void duplicate(const Transaction& tx);
    void deleteRow(const Transaction& tx);
    void recategorizeSelection(const QString& category);
    void deleteSelection();
    void clearSelection();

    // Opens the statement import (one at a time); null while no folder registered it, and
    // "Import bank statement (AI)…" is disabled then.
    QDialog* openStatementImport();

    // The "Import / Export" button, whose menu runs the file exports and imports.
    LedgerFileMenu* fileMenu() const { return m_importExport; }
    // Asks the AI for categories of the selected expenses (or all) and reports the count.
    void aiCategorize();
    static QString aiCategorizeHelp();

    // The "Import complete" alert's message while it is shown.
    const std::optional<QString>& importSummary() const { return m_importSummary; }
    void setImportSummary(const std::optional<QString>& summary);
    QMessageBox* importAlert() const;

    QPushButton* aiCategorizeButton() const;

    LedgerModel* model() const { return m_model; }
    QListView* listView() const;
    QString netText() const;
    bool netIsPositive() const;
    bool showsEmptyState() const;
    QString emptyText() const;

private:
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
    void buildAICategorizeButton();
    void showRowMenu(const QPoint& pos);
    void selectionCountChanged();

    AppStore& m_store;
    // Created once for the page's lifetime; only the quick-add sheet dictates with it.
    SpeechService* m_speech;
    LedgerModel* m_model;
    TransactionRowDelegate* m_delegate;
    LedgerSelection* m_selection = nullptr;
    LedgerVocabulary m_vocabulary;
    quint64 m_vocabularyRevision = 0; // the store's revision the vocabulary describes

    LedgerFilterBar* m_filterBar = nullptr;
    QPushButton* m_quickAdd = nullptr;
    QPushButton* m_add = nullptr;
    LedgerFileMenu* m_importExport = nullptr;
    BusyButton* m_aiCategorize = nullptr;
    UndoBanner* m_undoBanner = nullptr;
    BulkBar* m_bulkBar = nullptr;
    std::optional<QString> m_importSummary;
    bool m_importAlertShowing = false;
    QStackedWidget* m_stack = nullptr;
    EmptyHint* m_empty = nullptr;
    LedgerListView* m_list = nullptr;
    OpenOnce<TransactionEditor> m_editor;
    OpenOnce<QuickAddSheet> m_quickAddSheet;
    OpenOnce<QDialog> m_statementImport;
};

// Registers the Transactions page with the main window's page registry.
void registerTransactionsPage();

} // namespace kv
