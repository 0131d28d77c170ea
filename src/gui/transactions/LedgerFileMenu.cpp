#include "gui/transactions/LedgerFileMenu.h"

#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/SheetDialog.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv {

namespace {

std::function<void()>& workerProbe()
{
    static std::function<void()> probe;
    return probe;
}

const QStringList& csvExtensions()
{
    static const QStringList list{QStringLiteral("csv"), QStringLiteral("txt")};
    return list;
}

} // namespace

LedgerFileMenu::LedgerFileMenu(AppStore& store, QWidget* parent)
    : MenuButton(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("importExportButton"));
    setText(QStringLiteral("Import / Export"));
    setIcon(icons::icon(QStringLiteral("square.and.arrow.up.on.square")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("importExportMenu"));
    const auto item = [&](const char* name, const QString& text, void (LedgerFileMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_exportCsv = item("exportCsvAction", QStringLiteral("Export CSV\u2026"), &LedgerFileMenu::exportCSV);
    m_exportXlsx = item("exportXlsxAction", QStringLiteral("Export Excel (.xlsx)\u2026"), &LedgerFileMenu::exportXLSX);
    menu->addSeparator();
    m_importCsv = item("importCsvAction", QStringLiteral("Import CSV\u2026"), &LedgerFileMenu::importCSV);
    m_importXlsx = item("importXlsxAction", QStringLiteral("Import Excel (.xlsx)\u2026"), &LedgerFileMenu::importXLSX);
    menu->addSeparator();
    QAction* statement = menu->addAction(QStringLiteral("Import bank statement (AI)\u2026"));
    statement->setObjectName(QStringLiteral("importStatementAction"));
    statement->setEnabled(PageRegistry::hasSheet(SheetKind::StatementImport));
    connect(statement, &QAction::triggered, this, &LedgerFileMenu::statementRequested);
    setMenu(menu);
}

LedgerFileMenu::~LedgerFileMenu()
{
    // The worker holds only its own copies; it stops at its next check and its result is dropped
    // with the watcher.
    if (m_watcher)
        m_watcher->future().cancel();
}

void LedgerFileMenu::setWorkerProbeForTesting(std::function<void()> probe)
{
    workerProbe() = std::move(probe);
}

bool LedgerFileMenu::isExporting() const
{
    return m_exportJob && m_exportJob->isRunning();
}

// ---------------------------------------------------------------- exports

void LedgerFileMenu::exportCSV()
{
    if (isExporting())
        return;
    FilePanels::saveLater(this, ledgerio::csvExportName(Clock::today()), {QStringLiteral("csv")},
                          [this](const QString& path) { startExport(ledgerio::FileKind::Csv, path); });
}

void LedgerFileMenu::exportXLSX()
{
    if (isExporting())
        return;
    FilePanels::saveLater(this, ledgerio::xlsxExportName(Clock::today()), {QStringLiteral("xlsx")},
                          [this](const QString& path) { startExport(ledgerio::FileKind::Workbook, path); });
}

void LedgerFileMenu::startExport(ledgerio::FileKind kind, const QString& path)
{
    if (isExporting())
        return;
    const bool csv = kind == ledgerio::FileKind::Csv;
    // The document as it was when the file was chosen; the copy shares its lists.
    const AppData snapshot = m_store.data();
    // The store holds the job: the file the user asked for is written even if the page goes.
    m_exportJob = BackgroundJob::start<Status>(
        &m_store, this,
        {csv ? QStringLiteral("Export CSV") : QStringLiteral("Export Excel"),
         QStringLiteral("Writing \u201C%1\u201D\u2026").arg(QFileInfo(path).fileName()),
         QStringLiteral("ledgerExport")},
        [csv, snapshot, path](const BackgroundJob::CancelCheck& cancelled) {
            return csv ? ledgerio::writeCsv(snapshot, path, cancelled)
                       : ledgerio::writeWorkbook(snapshot, path, cancelled);
        },
        [store = &m_store](const Status& written) {
            if (!written)
                store->setLastError(written.error().description());
        });
    connect(m_exportJob, &BackgroundJob::ended, this, &LedgerFileMenu::refreshItems);
    refreshItems();
}

// ---------------------------------------------------------------- imports

void LedgerFileMenu::importCSV()
{
    if (isImporting())
        return;
    FilePanels::openLater(this, csvExtensions(),
                          [this](const QString& path) { startImport(ledgerio::FileKind::Csv, path); });
}

void LedgerFileMenu::importXLSX()
{
    if (isImporting())
        return;
    FilePanels::openLater(this, {QStringLiteral("xlsx")},
                          [this](const QString& path) { startImport(ledgerio::FileKind::Workbook, path); });
}

void LedgerFileMenu::startImport(ledgerio::FileKind kind, const QString& path)
{
    if (isImporting())
        return;
    m_kind = kind;
    m_source = QFileInfo(path).fileName();
    m_snapshotRevision = m_store.revision();
    // A copy shares the document's lists until either side changes them: the worker checks the
    // file against the ledger as it is now while the GUI thread goes on.
    const AppData snapshot = m_store.data();
    const std::function<void()> probe = workerProbe();
    QFuture<LedgerFileRead> future =
        QtConcurrent::run([kind, path, snapshot, probe](QPromise<LedgerFileRead>& promise) {
            const CSV::CancelCheck cancelled = [&promise, &probe] {
                if (probe)
                    probe();
                return promise.isCanceled();
            };
            LedgerFileRead result;
            Result<CSV::RowsRead> read = kind == ledgerio::FileKind::Csv ? ledgerio::readCsv(path, cancelled)
                                                                         : ledgerio::readWorkbook(path, cancelled);
            if (!read) {
                result.error = read.error();
            } else if (!cancelled()) {
                result.read = std::move(read.value());
                result.prepared =
                    importpipeline::prepareIngest(snapshot, result.read.transactions, result.read.skippedRows);
            }
            promise.addResult(std::move(result));
        });
    m_watcher = new QFutureWatcher<LedgerFileRead>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &LedgerFileMenu::finishImport);
    m_watcher->setFuture(future);
    refreshItems();
    QTimer::singleShot(kProgressDelayMs, this, [this, watcher = QPointer(m_watcher)] {
        if (watcher && watcher == m_watcher)
            showProgress();
    });
}

void LedgerFileMenu::showProgress()
{
    const bool csv = m_kind == ledgerio::FileKind::Csv;
    // A child of the button, so a page rebuilt meanwhile takes its sheet with it.
    auto* sheet = new SheetDialog(csv ? QStringLiteral("Import CSV") : QStringLiteral("Import Excel"), QString(), this);
    sheet->setObjectName(QStringLiteral("ledgerImportProgress"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->primaryButton()->hide();
    sheet->setPrimaryEnabled(false);
    sheet->cancelButton()->setObjectName(QStringLiteral("ledgerImportCancel"));
    QLabel* text = Labels::body(QStringLiteral("Reading \u201C%1\u201D\u2026").arg(m_source), sheet->body());
    text->setObjectName(QStringLiteral("ledgerImportFile"));
    Labels::elideToFit(text);
    sheet->bodyLayout()->addWidget(text);
    sheet->setBusy(true);
    sheet->setInitialFocus(sheet->cancelButton());
    // Cancel, Escape and closing the window all stop the read.
    connect(sheet, &QDialog::rejected, this, &LedgerFileMenu::cancelImport);
    m_progress = sheet;
    sheet->open();
}

void LedgerFileMenu::cancelImport()
{
    if (!m_watcher)
        return;
    // The worker sees the cancel at its next check; its result, if any, goes with the watcher.
    m_watcher->disconnect(this);
    m_watcher->future().cancel();
    endImport();
}

void LedgerFileMenu::finishImport()
{
    const QFuture<LedgerFileRead> future = m_watcher->future();
    endImport();
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    LedgerFileRead result = future.result();
    if (result.error) {
        if (!ledgerio::isCancelled(*result.error))
            m_store.setLastError(result.error->description());
        return;
    }
    // The document changed while the file was read: the rules and the duplicate check see it as
    // it is now.
    if (m_store.revision() != m_snapshotRevision) {
        result.prepared =
            importpipeline::prepareIngest(m_store.data(), std::move(result.read.transactions), result.read.skippedRows);
    }
    const importpipeline::IngestOutcome outcome = importpipeline::commitIngest(m_store, std::move(result.prepared));
    emit imported(importpipeline::ingestSummary(outcome, m_source, m_store.secrets().anyAIKey()));
}

void LedgerFileMenu::endImport()
{
    m_watcher->deleteLater();
    m_watcher = nullptr;
    if (m_progress) {
        // Closed without a rejected() that would cancel what is already over.
        m_progress->disconnect(this);
        m_progress->close();
        m_progress = nullptr;
    }
    refreshItems();
}

void LedgerFileMenu::refreshItems()
{
    m_importCsv->setEnabled(!isImporting());
    m_importXlsx->setEnabled(!isImporting());
    m_exportCsv->setEnabled(!isExporting());
    m_exportXlsx->setEnabled(!isExporting());
}

} // namespace kv
