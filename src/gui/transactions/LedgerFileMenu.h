#pragma once

#include "core/ledgerio/LedgerImportExport.h"
#include "gui/widgets/MenuButton.h"

#include <QPointer>

#include <functional>

class QAction;
template <typename T>
class QFutureWatcher;

namespace kv {

class AppStore;
class BackgroundJob;
class SheetDialog;

// What one import's worker hands back: the file made ready for the ledger, or why not.
struct LedgerFileRead
{
    CSV::RowsRead read; // as read, to make ready again if the document changed meanwhile
    importpipeline::PreparedIngest prepared;
    std::optional<Error> error;
};

// The ledger's "Import / Export" button and its menu: the two exports, the two file imports and
// the statement import. The file items ask for their file once the menu has returned, so an item
// activated through a screen reader returns at once. An import reads and checks its file on a
// worker thread, behind a busy sheet whose Cancel stops it; only then does the document change,
// in one change. One import runs at a time: while it runs its items are off. An export writes a
// copy of the document taken when its file was chosen on a worker too (BackgroundJob), finishes
// even when the page is rebuilt meanwhile, and keeps its two items off while it runs.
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

    bool isImporting() const { return m_watcher != nullptr; }
    bool isExporting() const;
    // Stops the running import: its worker stops at its next check, and nothing of it reaches the
    // document or the user.
    void cancelImport();

    static constexpr int kProgressDelayMs = 300;

    // Test seam: runs on the worker each time the read asks whether it was cancelled (first
    // before the file is opened). Null removes it.
    static void setWorkerProbeForTesting(std::function<void()> probe);

signals:
    // "Import bank statement (AI)…" was chosen.
    void statementRequested();
    // An import finished; `summary` is what the "Import complete" alert says.
    void imported(const QString& summary);

private:
    void startExport(ledgerio::FileKind kind, const QString& path);
    void startImport(ledgerio::FileKind kind, const QString& path);
    void finishImport();
    void endImport();
    void showProgress();
    void refreshItems();

    AppStore& m_store;
    QAction* m_importCsv = nullptr;
    QAction* m_importXlsx = nullptr;
    QAction* m_exportCsv = nullptr;
    QAction* m_exportXlsx = nullptr;
    QPointer<BackgroundJob> m_exportJob;
    QFutureWatcher<LedgerFileRead>* m_watcher = nullptr;
    quint64 m_snapshotRevision = 0; // the document's revision the worker checks against
    QString m_source;               // the file's name, for the summary
    ledgerio::FileKind m_kind = ledgerio::FileKind::Csv;
    QPointer<SheetDialog> m_progress;
};

} // namespace kv
