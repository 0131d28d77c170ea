#pragma once

#include "core/ledgerio/LedgerImportExport.h"
#include "gui/widgets/MenuButton.h"

#include <QPointer>

#include <functional>

class QAction;

namespace kv {

class AppStore;
class BackgroundJob;
class LedgerFileImport;

// The ledger's "Import / Export" button and its menu: the two exports, the two file imports and
// the statement import. The file items ask for their file once the menu has returned, so an item
// activated through a screen reader returns at once. An import is a LedgerFileImport, the store's
// job: one runs at a time, and while one runs (started from this menu or another ledger page's)
// the two import items are off and ask for no file; this menu's page hears its end. An export
// writes a copy of the document taken when its file was chosen on a worker too, finishes even
// when the page is rebuilt meanwhile, and keeps its two items off while it runs.
class LedgerFileMenu : public MenuButton
{
    Q_OBJECT

public:
    explicit LedgerFileMenu(AppStore& store, QWidget* parent = nullptr);
    ~LedgerFileMenu() override;

    void exportCSV();
    void exportXLSX();
    void importCSV();
    void importXLSX();

    // An import runs, whichever page started it.
    bool isImporting() const;
    bool isExporting() const;
    // Stops the running import: its worker stops at its next check, and nothing of it reaches the
    // document or the user.
    void cancelImport();

signals:
    // "Import bank statement (AI)…" was chosen.
    void statementRequested();
    // The import this page shows last finished; `summary` is what the "Import complete" alert says.
    void imported(const QString& summary);

private:
    void startExport(ledgerio::FileKind kind, const QString& path);
    void startImport(ledgerio::FileKind kind, const QString& path);
    // This page now hears how the running import ends.
    void follow(LedgerFileImport* run);
    void refreshItems();

    AppStore& m_store;
    QAction* m_importCsv = nullptr;
    QAction* m_importXlsx = nullptr;
    QAction* m_exportCsv = nullptr;
    QAction* m_exportXlsx = nullptr;
    QPointer<BackgroundJob> m_exportJob;
};

} // namespace kv
