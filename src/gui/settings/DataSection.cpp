/*
 * Builds the Data rows: a reveal button, a size notice, two export buttons and a status line.
 * refresh() runs again after every finished save and shows the notice only when the save queue
 * gives one. startExport asks for a path, snapshots the document and hands the writing to a
 * BackgroundJob. When the job ends, its ended signal calls refreshButtons, which frees both
 * buttons. A success line reaches the section only while it still exists; a failure always goes to
 * the store.
 */
#include "gui/settings/DataSection.h"

#include "core/finance/SettingsEdits.h"
#include "core/ledgerio/LedgerImportExport.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/settings/FileReveal.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/Labels.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

DataSection::DataSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Data"), parent)
    , m_reveal(new QPushButton(QStringLiteral("Reveal data file in file manager"), this))
    , m_size(Labels::make(QString(), Theme::TextStyle::Caption, QColor(), this))
    , m_excel(new BusyButton(QStringLiteral("Export everything to Excel\u2026"), this))
    , m_csv(new BusyButton(QStringLiteral("Export transactions CSV\u2026"), this))
    , m_message(Labels::make(QString(), Theme::TextStyle::Caption, Theme::green(), this))
{
    setObjectName(QStringLiteral("dataSection"));
    m_reveal->setObjectName(QStringLiteral("revealDataFileButton"));
    auto* storage = new QWidget(this);
    captionedRow(storage, QStringLiteral("Storage"), m_reveal)->addWidget(m_reveal);
    addRow(storage);
    m_size->setObjectName(QStringLiteral("dataFileSizeLabel"));
    m_size->setWordWrap(true);
    // Hidden until refresh() finds a notice to show.
    m_size->hide();
    addRow(m_size);

    m_excel->setObjectName(QStringLiteral("exportExcelButton"));
    m_csv->setObjectName(QStringLiteral("exportCsvButton"));
    auto* backup = new QWidget(this);
    QHBoxLayout* backupRow = captionedRow(backup, QStringLiteral("Backup"), m_excel);
    backupRow->addWidget(m_excel);
    backupRow->addWidget(m_csv);
    addRow(backup);

    m_message->setObjectName(QStringLiteral("exportMessage"));
    m_message->setWordWrap(true);
    // Stays hidden until the first successful export sets its text.
    m_message->hide();
    addRow(m_message);

    connect(m_reveal, &QPushButton::clicked, this, [this] { FileReveal::reveal(m_store.saves().dataFilePath()); });
    connect(m_excel, &QPushButton::clicked, this, [this] { startExport(Export::Workbook); });
    connect(m_csv, &QPushButton::clicked, this, [this] { startExport(Export::Csv); });
    // The size is known anew after each save.
    connect(&m_store.saves(), &SaveQueue::saveFinished, this, &DataSection::refresh);
    refresh();
}

void DataSection::refresh()
{
    // An empty notice hides the label, so no blank line is left in the section.
    const std::optional<QString> notice = m_store.saves().size().notice();
    m_size->setText(notice.value_or(QString()));
    m_size->setVisible(notice.has_value());
}

void DataSection::startExport(Export kind)
{
    // A second press while one runs (a screen reader's action reaches a button that is off) does
    // not stack a second export.
    if (m_job && m_job->isRunning())
        return;
    const bool workbook = kind == Export::Workbook;
    const auto path = workbook
                          ? FilePanels::save(SettingsEdits::backupExportName(Clock::today()), {QStringLiteral("xlsx")})
                          : FilePanels::save(SettingsEdits::csvExportName(Clock::today()), {QStringLiteral("csv")});
    // The save panel can stay up a while, and another press may start a job meanwhile, so the
    // running check is made again once a path comes back.
    if (!path || (m_job && m_job->isRunning()))
        return;
    // The busy text and the success line show only the file name, never the full path.
    const QString name = QFileInfo(*path).fileName();
    // The document as it was when the file was chosen; the copy shares its lists.
    const AppData snapshot = m_store.data();
    // The worker lambda captures the snapshot and the path by value, so it never reads the live
    // document or the section.
    m_job = BackgroundJob::start<Status>(
        &m_store, this,
        {workbook ? QStringLiteral("Export Excel") : QStringLiteral("Export CSV"),
         QStringLiteral("Writing \u201C%1\u201D\u2026").arg(name), QStringLiteral("dataExport")},
        [workbook, snapshot, path = *path](const BackgroundJob::CancelCheck& cancelled) {
            return workbook ? ledgerio::writeWorkbook(snapshot, path, cancelled)
                            : ledgerio::writeCsv(snapshot, path, cancelled);
        },
        [store = &m_store, section = QPointer<DataSection>(this), workbook, name](const Status& written) {
            if (!written) {
                store->setLastError(written.error().description());
                return;
            }
            if (section)
                section->setExportMessage(
                    (workbook ? QStringLiteral("Backup written to ") : QStringLiteral("CSV written to ")) + name);
        });
    // Connected after start, so the buttons are reset whatever way the job finishes.
    connect(m_job, &BackgroundJob::ended, this, &DataSection::refreshButtons);
    (workbook ? m_excel : m_csv)->setBusy(true);
    // The job is running by now, so this call turns both buttons off.
    refreshButtons();
}

void DataSection::refreshButtons()
{
    // A busy button is reset only once nothing runs. During an export both buttons are off, but
    // only the pressed one shows busy.
    const bool busy = m_job && m_job->isRunning();
    if (!busy) {
        m_excel->setBusy(false);
        m_csv->setBusy(false);
    }
    m_excel->setEnabled(!busy);
    m_csv->setEnabled(!busy);
}

void DataSection::setExportMessage(const QString& message)
{
    a11y::showStatus(m_message, message);
}

} // namespace kv
