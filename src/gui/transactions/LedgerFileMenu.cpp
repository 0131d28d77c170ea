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
#include "gui/widgets/WhenNoSheetIsOpen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace kv {

namespace {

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
    // Quitting, by the window's close button, Quit or a signal, cancels an import under way: the
    // pending save is written without it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LedgerFileMenu::cancelImport);
}

LedgerFileMenu::~LedgerFileMenu() = default;

bool LedgerFileMenu::isImporting() const
{
    return m_importJob && m_importJob->isRunning();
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
    const bool csv = kind == ledgerio::FileKind::Csv;
    const QString source = QFileInfo(path).fileName();
    const QString line = QStringLiteral("Reading \u201C%1\u201D\u2026").arg(source);
    const quint64 snapshotRevision = m_store.revision();
    // A copy shares the document's lists until either side changes them: the worker checks the
    // file against the ledger as it is now while the GUI thread goes on.
    const AppData snapshot = m_store.data();
    // The store holds the job and no sheet blocks the window: a section chosen meanwhile leaves the
    // import to finish, and its summary comes while this menu still exists (the page is kept).
    m_importJob = BackgroundJob::start<LedgerFileRead>(
        &m_store, nullptr,
        {csv ? QStringLiteral("Import CSV") : QStringLiteral("Import Excel"), line, QStringLiteral("ledgerImport")},
        [kind, path, snapshot](const BackgroundJob::CancelCheck& cancelled) {
            LedgerFileRead result;
            Result<CSV::RowsRead> read = kind == ledgerio::FileKind::Csv ? ledgerio::readCsv(path, cancelled)
                                                                         : ledgerio::readWorkbook(path, cancelled);
            if (!read) {
                result.error = read.error();
            } else if (!cancelled()) {
                result.read = std::move(read.value());
                result.prepared =
                    importpipeline::prepareIngest(snapshot, result.read.transactions, result.read.skippedRows);
                // The new ledger is made here too, so the GUI thread only swaps it in.
                if (!cancelled())
                    importpipeline::mergeAhead(result.prepared, snapshot);
            }
            return result;
        },
        [store = &m_store, self = QPointer<LedgerFileMenu>(this), source, snapshotRevision](LedgerFileRead result) {
            // A file that could not be read ends in the "Error" alert, which waits, as the summary
            // does, for a sheet the user opened meanwhile to close.
            if (result.error && !ledgerio::isCancelled(*result.error)) {
                const QString message = result.error->description();
                if (self)
                    whenNoSheetIsOpen(self, [store, message] { store->setLastError(message); });
                else
                    store->setLastError(message);
                return;
            }
            const std::optional<QString> summary = finishImport(*store, std::move(result), source, snapshotRevision);
            // The rows went in with this event; the summary's alert follows in one of its own, so
            // the window answers in between.
            if (summary && self) {
                QTimer::singleShot(0, self, [self, text = *summary] {
                    if (self)
                        emit self->imported(text);
                });
            }
        });
    connect(m_importJob, &BackgroundJob::ended, this, [this] {
        refreshItems();
        emit importEnded();
    });
    refreshItems();
    emit importStarted(line);
}

void LedgerFileMenu::cancelImport()
{
    if (m_importJob)
        m_importJob->cancel();
}

std::optional<QString> LedgerFileMenu::finishImport(AppStore& store, LedgerFileRead result, const QString& source,
                                                    quint64 snapshotRevision)
{
    if (result.error) {
        if (!ledgerio::isCancelled(*result.error))
            store.setLastError(result.error->description());
        return std::nullopt;
    }
    // The document changed while the file was read: the rules and the duplicate check see it as
    // it is now.
    if (store.revision() != snapshotRevision) {
        // What was made against the earlier document is let go of on a worker.
        std::vector<QList<Transaction>> stale{std::move(result.prepared.kept)};
        if (result.prepared.insert) {
            stale.push_back(std::move(result.prepared.insert->merged));
            stale.push_back(std::move(result.prepared.insert->base));
        }
        store.saves().discardTransactions(std::move(stale));
        result.prepared =
            importpipeline::prepareIngest(store.data(), std::move(result.read.transactions), result.read.skippedRows);
    } else {
        // The rows as read are not needed any more: freeing them here would hold the window.
        store.saves().discardTransactions({std::exchange(result.read.transactions, {})});
    }
    const importpipeline::IngestOutcome outcome = importpipeline::commitIngest(store, std::move(result.prepared));
    // Refused for the data file's size: nothing went in, so no "Import complete"; the reason is an error.
    if (outcome.refused) {
        store.setLastError(outcome.refused->description());
        return std::nullopt;
    }
    return importpipeline::ingestSummary(outcome, source, store.secrets().anyAIKey());
}

void LedgerFileMenu::refreshItems()
{
    m_importCsv->setEnabled(!isImporting());
    m_importXlsx->setEnabled(!isImporting());
    m_exportCsv->setEnabled(!isExporting());
    m_exportXlsx->setEnabled(!isExporting());
}

} // namespace kv
