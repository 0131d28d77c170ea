/*
 * Builds the editor's receipt group. An attach button shows while no file name is held, and a row
 * with View and Remove shows once one is; the scan row sits beneath both. Attaching picks a file
 * and starts a copy through the store's files, keeping the button busy until attached() or
 * stopAttaching() ends it. The held name is the only state these buttons change: refresh() derives
 * visibility from it and passes it to the scan row, and attachmentChanged reports each new value.
 */
#include "gui/transactions/ReceiptSection.h"

#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/transactions/ReceiptScanRow.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// One opener is shared by every section and is empty by default, so view() falls back to the
// desktop; tests set it through setFileOpenerForTesting.
ReceiptSection::FileOpener& fileOpener()
{
    static ReceiptSection::FileOpener opener;
    return opener;
}

} // namespace

ReceiptSection::ReceiptSection(AppStore& store, const QUuid& transactionId, const QString& attachment, QWidget* parent)
    : QGroupBox(QStringLiteral("Receipt"), parent)
    , m_store(store)
    , m_id(transactionId)
    , m_attachment(attachment)
{
    setObjectName(QStringLiteral("receiptSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));

    m_attach =
        new BusyButton(icons::icon(QStringLiteral("paperclip")), QStringLiteral("Attach receipt (image or PDF)"), this);
    m_attach->setObjectName(QStringLiteral("attachReceiptButton"));
    m_attach->setAutoDefault(false);
    layout->addWidget(m_attach, 0, Qt::AlignLeft);

    m_attachedRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_attachedRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(QStringLiteral("doc.fill"), 14, Theme::green(), m_attachedRow);
    row->addWidget(icon);
    QLabel* attached =
        Labels::make(QStringLiteral("Receipt attached"), Theme::TextStyle::Body, Theme::green(), m_attachedRow);
    attached->setObjectName(QStringLiteral("receiptAttachedLabel"));
    row->addWidget(attached);
    row->addStretch(1);
    m_view = new QPushButton(QStringLiteral("View"), m_attachedRow);
    m_view->setObjectName(QStringLiteral("viewReceiptButton"));
    m_view->setAutoDefault(false);
    row->addWidget(m_view);
    m_remove = new QPushButton(QStringLiteral("Remove"), m_attachedRow);
    m_remove->setObjectName(QStringLiteral("removeReceiptButton"));
    m_remove->setAutoDefault(false);
    Theme::setTextColor(m_remove, Theme::red());
    row->addWidget(m_remove);
    layout->addWidget(m_attachedRow);

    // The scan row uses the same store, and its readings pass straight out as this section's own
    // receiptRead signal.
    m_scan = new ReceiptScanRow(store, this);
    layout->addWidget(m_scan);
    connect(m_scan, &ReceiptScanRow::receiptRead, this, &ReceiptSection::receiptRead);

    connect(m_attach, &QPushButton::clicked, this, &ReceiptSection::attach);
    connect(m_view, &QPushButton::clicked, this, &ReceiptSection::view);
    connect(m_remove, &QPushButton::clicked, this, &ReceiptSection::remove);
    // Sets the first visibility from the name given to the constructor: an empty name shows only
    // the attach button, any other shows the attached row.
    refresh();
}

QStringList ReceiptSection::attachExtensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("webp")};
}

void ReceiptSection::setFileOpenerForTesting(FileOpener opener)
{
    fileOpener() = std::move(opener);
}

void ReceiptSection::attach()
{
    // One copy at a time: its button is off meanwhile, and no other way asks for a second file.
    if (isAttaching())
        return;
    // A dismissed panel gives no path and leaves the section as it was.
    const std::optional<QString> path = FilePanels::open(attachExtensions());
    if (!path)
        return;
    // A failed copy reports itself through the store's error alert; the row stays as it was.
    m_copy =
        m_store.files().storeAttachment(*path, m_id, this, [this](const Result<QString>& name) { attached(name); });
    // A copy that is not running at this point gets no busy state and no finish hook, so the
    // button stays usable.
    if (!m_copy.isRunning())
        return;
    // The copy belongs to the editor: leaving it (Cancel, Escape, closing the window) drops it.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &ReceiptSection::stopAttaching, Qt::UniqueConnection);
    // Busy and disabled together; attached() or stopAttaching() undoes both, whichever runs.
    m_attach->setBusy(true);
    m_attach->setEnabled(false);
    emit attachingChanged(true);
}

void ReceiptSection::attached(const Result<QString>& name)
{
    m_attach->setBusy(false);
    m_attach->setEnabled(true);
    emit attachingChanged(false);
    // A failed copy, or one that stored the very name already held, only ends the busy state; no
    // attachmentChanged is sent for it.
    if (!name || name.value() == m_attachment)
        return;
    m_attachment = name.value();
    refresh();
    emit attachmentChanged(m_attachment);
}

void ReceiptSection::stopAttaching()
{
    if (!isAttaching())
        return;
    // Resets the button and sends attachingChanged(false) just as attached() does, so the editor
    // stops holding Save.
    m_copy.cancel();
    m_attach->setBusy(false);
    m_attach->setEnabled(true);
    emit attachingChanged(false);
}

void ReceiptSection::view()
{
    const std::optional<QString> path = m_store.files().attachmentPath(m_attachment);
    // Nothing opens when the store gives no path for the name or the file no longer exists.
    if (!path || !QFileInfo::exists(*path))
        return;
    const QUrl url = QUrl::fromLocalFile(*path);
    // The opener's bool result is not checked, and neither is openUrl's.
    if (fileOpener())
        fileOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void ReceiptSection::remove()
{
    // The file stays in the folder; only the transaction forgets it.
    m_attachment.clear();
    refresh();
    emit attachmentChanged(m_attachment);
}

void ReceiptSection::scan()
{
    m_scan->scan();
}

bool ReceiptSection::isScanning() const
{
    return m_scan->isScanning();
}

void ReceiptSection::refresh()
{
    const bool attached = !m_attachment.isEmpty();
    m_attach->setVisible(!attached);
    m_attachedRow->setVisible(attached);
    // The scan row always learns the current name, so its scan() reads the attached picture
    // instead of asking for one when the extension fits.
    m_scan->setAttachment(m_attachment);
    // Only the Anthropic key reads receipts.
    m_scan->setVisible(!m_store.data().settings.apiKey.isEmpty());
}

} // namespace kv
