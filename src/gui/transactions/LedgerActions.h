#pragma once

#include "core/model/Transaction.h"

#include <QObject>
#include <QString>

#include <optional>

class QMenu;
class QWidget;

namespace kv {

class AppStore;
class BusyButton;
class LedgerSelection;

// What the ledger does to its transactions: the row menu's Edit, Duplicate and Delete, the bulk
// bar's recategorise, delete and clear over the selection, AI categorisation of the selected
// expenses (or all), and the "Import complete" alert that reports imports and categorisations over
// the page.
class LedgerActions : public QObject
{
    Q_OBJECT

public:
    LedgerActions(AppStore& store, LedgerSelection& selection, QWidget* page);

    // The row's context menu: "Edit", "Duplicate", "Delete", acting on that row only; `storedAt` is
    // where its transaction lies in the store's list, looked at first when an item is chosen. The
    // caller owns the menu.
    QMenu* rowMenu(const Transaction& tx, qsizetype storedAt);

    void recategorizeSelection(const QString& category);
    void deleteSelection();
    void clearSelection();

    // The "AI Categorize" button, made once with `parent`; busy while the store categorises.
    BusyButton* makeAICategorizeButton(QWidget* parent);
    // Asks the AI for categories of the selected expenses (or all) and reports the count.
    void aiCategorize();

    // Shows the "Import complete" alert with `summary` (once no sheet is open in the window), or
    // closes it.
    void setImportSummary(const std::optional<QString>& summary);

signals:
    // "Edit" was chosen for this transaction, as it is stored now.
    void editRequested(const Transaction& tx);

private:
    void duplicate(const Transaction& tx);
    void deleteRow(const QUuid& id, qsizetype storedAt);
    void refreshAICategorize();
    void showImportSummary(const QString& summary);

    AppStore& m_store;
    LedgerSelection& m_selection;
    QWidget* m_page;
    BusyButton* m_aiCategorize = nullptr;
    bool m_importAlertShowing = false;
};

} // namespace kv
