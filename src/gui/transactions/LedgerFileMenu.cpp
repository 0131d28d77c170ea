/*
 * Builds the ledger's Import / Export menu button and starts its jobs. An export runs as a
 * BackgroundJob over a snapshot of the document and is held by the store. An import goes through
 * LedgerFileImport::start, which the store's jobs allow one at a time. The menu follows whichever
 * import is running, even one started before this menu was built, and passes on its summary as
 * imported. The items are turned on and off by refreshItems, which runs on the store's import job
 * changes and when the export job ends.
 */
#include "gui/transactions/LedgerFileMenu.h"

#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "core/store/StoreJobs.h"
#include "gui/shell/Pages.h"
#include "gui/transactions/LedgerFileImport.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"

#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace kv {

namespace {

const QStringList& csvExtensions()
{
    // The CSV import's open panel offers both extensions. The Excel import passes only xlsx.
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
    // Adds an action with its object name and connects it to a member slot. The action is returned
    // so refreshItems can turn it on and off.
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
    // This item is available only when a statement-import sheet is registered. It only emits
    // statementRequested; opening the sheet is up to the page.
    statement->setEnabled(PageRegistry::hasSheet(SheetKind::StatementImport));
    connect(statement, &QAction::triggered, this, &LedgerFileMenu::statementRequested);
    setMenu(menu);
    // Other jobs are ignored. An import starting or ending from any page turns this menu's import
    // items off or on.
    connect(&m_store.jobs(), &StoreJobs::runningChanged, this, [this](StoreJob job) {
        if (job == StoreJob::LedgerImport)
            refreshItems();
    });
    // Built while an import reads (another ledger page started it): this page shows it and says
    // how it ends.
    if (LedgerFileImport* run = m_store.jobs().running<LedgerFileImport>(StoreJob::LedgerImport))
        follow(run);
    // Runs after follow so that a menu built mid-import starts with its import items off.
    refreshItems();
}

LedgerFileMenu::~LedgerFileMenu() = default;

bool LedgerFileMenu::isImporting() const
{
    return m_store.jobs().isRunning(StoreJob::LedgerImport);
}

bool LedgerFileMenu::isExporting() const
{
    // m_exportJob is a QPointer, so once the job object is destroyed this reads as not exporting.
    return m_exportJob && m_exportJob->isRunning();
}

// ---------------------------------------------------------------- exports

void LedgerFileMenu::exportCSV()
{
    // The save panel answers later, so startExport checks again before it writes.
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
    // A second export may have started while the panel was open; that later request is dropped.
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
            // The worker passes the cancel check on to the writer and returns its Status.
            return csv ? ledgerio::writeCsv(snapshot, path, cancelled)
                       : ledgerio::writeWorkbook(snapshot, path, cancelled);
        },
        [store = &m_store](const Status& written) {
            // Only a failure is reported, as the store's lastError. A successful write says
            // nothing.
            if (!written)
                store->setLastError(written.error().description());
        });
    // Turns the export items back on when the job ends. The refresh just below turns them off, now
    // that m_exportJob is set.
    connect(m_exportJob, &BackgroundJob::ended, this, &LedgerFileMenu::refreshItems);
    refreshItems();
}

// ---------------------------------------------------------------- imports

void LedgerFileMenu::importCSV()
{
    // While any page's import runs, no file is asked for.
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
    // Null when another page's import runs: the first goes on, and this one asks nothing more.
    if (LedgerFileImport* run = LedgerFileImport::start(m_store, kind, path))
        follow(run);
}

void LedgerFileMenu::follow(LedgerFileImport* run)
{
    // reportTo replaces any earlier page's anchor and callback, so only the menu that followed
    // last emits imported.
    run->reportTo(this, [this](const QString& summary) { emit imported(summary); });
}

void LedgerFileMenu::cancelImport()
{
    // Cancels through the store, so it reaches the running import whichever page started it.
    m_store.jobs().cancel(StoreJob::LedgerImport);
}

void LedgerFileMenu::refreshItems()
{
    m_importCsv->setEnabled(!isImporting());
    m_importXlsx->setEnabled(!isImporting());
    m_exportCsv->setEnabled(!isExporting());
    m_exportXlsx->setEnabled(!isExporting());
}

} // namespace kv
