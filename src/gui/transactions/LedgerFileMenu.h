#pragma once

#include "core/ledgerio/LedgerImportExport.h"
#include "gui/widgets/MenuButton.h"

#include <QPointer>

#include <functional>

class QAction;

namespace kv {

class AppStore;
class BackgroundJob;

// What one import's worker hands back: the file made ready for the ledger, or why not.
struct LedgerFileRead
{
    LedgerFileRead() = default;
    explicit LedgerFileRead(Error failure)
        : error(std::move(failure))
    {
    }

    CSV::RowsRead read; // as read, to make ready again if the document changed meanwhile
    importpipeline::PreparedIngest prepared;
    std::optional<Error> error;
};

// The ledger's "Import / Export" button and its menu: the two exports, the two file imports and
// the statement import. The file items ask for their file once the menu has returned, so an item
// activated through a screen reader returns at once. An import reads and checks its file on a
// worker thread (BackgroundJob); its busy state (importStarted, with its line, until importEnded)
// shows from the moment the file is chosen and leaves the window free, and cancelImport() stops it.
// Only then does the document change, in one change: the import belongs to the store, so a page
// left or let go meanwhile does not lose it, and quitting the program cancels it. One import runs
// at a time: while it runs its items are off. An export writes a copy of the document taken when
// its file was chosen on a worker too, finishes even when the page is rebuilt meanwhile, and keeps
// its two items off while it runs.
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

    bool isImporting() const;
    bool isExporting() const;
    // Stops the running import: its worker stops at its next check, and nothing of it reaches the
    // document or the user.
    void cancelImport();

signals:
    // "Import bank statement (AI)…" was chosen.
    void statementRequested();
    // An import finished; `summary` is what the "Import complete" alert says.
    void imported(const QString& summary);
    // An import reads its file: `line` says which ("Reading “bank.csv”…").
    void importStarted(const QString& line);
    // It is over: finished, failed or cancelled.
    void importEnded();

private:
    void startExport(ledgerio::FileKind kind, const QString& path);
    void startImport(ledgerio::FileKind kind, const QString& path);
    // The file's transactions into the store; the summary, or nothing after a failure (which goes
    // to the store's lastError) or a cancel.
    static std::optional<QString> finishImport(AppStore& store, LedgerFileRead result, const QString& source,
                                               quint64 snapshotRevision);
    void refreshItems();

    AppStore& m_store;
    QAction* m_importCsv = nullptr;
    QAction* m_importXlsx = nullptr;
    QAction* m_exportCsv = nullptr;
    QAction* m_exportXlsx = nullptr;
    QPointer<BackgroundJob> m_exportJob;
    QPointer<BackgroundJob> m_importJob;
};

} // namespace kv
