#include "gui/settings/DataSection.h"

#include "core/finance/SettingsEdits.h"
#include "core/ledgerio/LedgerImportExport.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/settings/FileReveal.h"
#include "gui/widgets/Announcements.h"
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
    , m_excel(new QPushButton(QStringLiteral("Export everything to Excel\u2026"), this))
    , m_csv(new QPushButton(QStringLiteral("Export transactions CSV\u2026"), this))
    , m_message(Labels::make(QString(), Theme::TextStyle::Caption, Theme::green(), this))
{
    setObjectName(QStringLiteral("dataSection"));
    m_reveal->setObjectName(QStringLiteral("revealDataFileButton"));
    auto* storage = new QWidget(this);
    captionedRow(storage, QStringLiteral("Storage"), m_reveal)->addWidget(m_reveal);
    addRow(storage);

    m_excel->setObjectName(QStringLiteral("exportExcelButton"));
    m_csv->setObjectName(QStringLiteral("exportCsvButton"));
    auto* backup = new QWidget(this);
    QHBoxLayout* backupRow = captionedRow(backup, QStringLiteral("Backup"), m_excel);
    backupRow->addWidget(m_excel);
    backupRow->addWidget(m_csv);
    addRow(backup);

    m_message->setObjectName(QStringLiteral("exportMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    addRow(m_message);

    connect(m_reveal, &QPushButton::clicked, this, [this] { FileReveal::reveal(m_store.saves().dataFilePath()); });
    connect(m_excel, &QPushButton::clicked, this, &DataSection::exportExcel);
    connect(m_csv, &QPushButton::clicked, this, &DataSection::exportCsv);
}

void DataSection::exportExcel()
{
    const auto path = FilePanels::save(SettingsEdits::backupExportName(Clock::today()), {QStringLiteral("xlsx")});
    if (!path)
        return;
    if (const Status written = ledgerio::writeWorkbook(m_store, *path); !written) {
        m_store.setLastError(written.error().description());
        return;
    }
    setExportMessage(QStringLiteral("Backup written to ") + QFileInfo(*path).fileName());
}

void DataSection::exportCsv()
{
    const auto path = FilePanels::save(SettingsEdits::csvExportName(Clock::today()), {QStringLiteral("csv")});
    if (!path)
        return;
    if (const Status written = ledgerio::writeCsv(m_store, *path); !written) {
        m_store.setLastError(written.error().description());
        return;
    }
    setExportMessage(QStringLiteral("CSV written to ") + QFileInfo(*path).fileName());
}

void DataSection::setExportMessage(const QString& message)
{
    a11y::showStatus(m_message, message);
}

} // namespace kv
