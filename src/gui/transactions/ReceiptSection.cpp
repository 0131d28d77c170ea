#include "gui/transactions/ReceiptSection.h"

#include "core/model/RegularFile.h"
#include "core/pictures/PictureDecode.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kv {

namespace {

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

    auto* scanRow = new QHBoxLayout;
    m_scan = new QPushButton(icons::icon(QStringLiteral("doc.text.viewfinder")),
                             QStringLiteral("Scan a receipt with AI"), this);
    m_scan->setObjectName(QStringLiteral("scanReceiptButton"));
    m_scan->setAutoDefault(false);
    scanRow->addWidget(m_scan);
    m_busy = new BusyIndicator(this);
    m_busy->setObjectName(QStringLiteral("scanReceiptBusy"));
    scanRow->addWidget(m_busy);
    scanRow->addStretch(1);
    layout->addLayout(scanRow);
    m_error = Labels::make(QString(), Theme::TextStyle::Caption, Theme::red(), this);
    m_error->setObjectName(QStringLiteral("scanReceiptError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    connect(m_attach, &QPushButton::clicked, this, &ReceiptSection::attach);
    connect(m_view, &QPushButton::clicked, this, &ReceiptSection::view);
    connect(m_remove, &QPushButton::clicked, this, &ReceiptSection::remove);
    connect(m_scan, &QPushButton::clicked, this, &ReceiptSection::scan);
    refresh();
}

QStringList ReceiptSection::attachExtensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("webp")};
}

QStringList ReceiptSection::scanExtensions()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
            QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("webp")};
}

Result<ReceiptSection::ScanPicture> ReceiptSection::scanPicture(const QByteArray& bytes)
{
    // Only a raster picture within the bounds is sent; anything else (a vector drawing may read
    // other files it names) stops here, before anything is decoded.
    const Result<pictures::Header> header = pictures::inspect(bytes);
    if (!header)
        return header.error();
    static const QHash<QByteArray, QString> sentAsTheyAre{{"png", QStringLiteral("image/png")},
                                                          {"jpeg", QStringLiteral("image/jpeg")},
                                                          {"jpg", QStringLiteral("image/jpeg")},
                                                          {"gif", QStringLiteral("image/gif")},
                                                          {"webp", QStringLiteral("image/webp")}};
    const auto known = sentAsTheyAre.constFind(header.value().format);
    // Sent as it is, it only has to decode, which a small version shows; any other is sent as a
    // JPEG of the whole picture.
    const Result<QImage> image = pictures::decode(bytes, known != sentAsTheyAre.cend() ? QSize(64, 64) : QSize());
    if (!image)
        return image.error();
    if (known != sentAsTheyAre.cend())
        return ScanPicture{bytes, *known};
    // The readers take those four formats only: a phone's HEIC photo goes as a JPEG of itself.
    QByteArray jpeg;
    QBuffer out(&jpeg);
    if (!out.open(QIODevice::WriteOnly) || !image.value().save(&out, "JPEG", 90))
        return pictures::unreadable();
    return ScanPicture{jpeg, QStringLiteral("image/jpeg")};
}

Result<ReceiptSection::ScanPicture> ReceiptSection::scanPictureFile(const QString& path)
{
    QFile file;
    if (!regularfile::open(file, path))
        return pictures::unreadable();
    if (file.size() > pictures::maxFileBytes)
        return pictures::fileTooLarge();
    return scanPicture(file.read(pictures::maxFileBytes + 1));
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
    const std::optional<QString> path = FilePanels::open(attachExtensions());
    if (!path)
        return;
    // A failed copy reports itself through the store's error alert; the row stays as it was.
    m_copy =
        m_store.files().storeAttachment(*path, m_id, this, [this](const Result<QString>& name) { attached(name); });
    if (!m_copy.isRunning())
        return;
    // The copy belongs to the editor: leaving it (Cancel, Escape, closing the window) drops it.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &ReceiptSection::stopAttaching, Qt::UniqueConnection);
    m_attach->setBusy(true);
    m_attach->setEnabled(false);
    emit attachingChanged(true);
}

void ReceiptSection::attached(const Result<QString>& name)
{
    m_attach->setBusy(false);
    m_attach->setEnabled(true);
    emit attachingChanged(false);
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
    m_copy.cancel();
    m_attach->setBusy(false);
    m_attach->setEnabled(true);
    emit attachingChanged(false);
}

void ReceiptSection::view()
{
    const std::optional<QString> path = m_store.files().attachmentPath(m_attachment);
    if (!path || !QFileInfo::exists(*path))
        return;
    const QUrl url = QUrl::fromLocalFile(*path);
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
    if (isScanning())
        return;
    QString path;
    if (scanExtensions().contains(QFileInfo(m_attachment).suffix().toLower())) {
        const std::optional<QString> stored = m_store.files().attachmentPath(m_attachment);
        if (!stored)
            return;
        path = *stored;
    } else {
        const std::optional<QString> picked = FilePanels::open(scanExtensions());
        if (!picked)
            return;
        path = *picked;
    }
    m_error->hide();
    m_error->clear();
    m_request = new QObject(this);
    setScanning(true);
    // The photo is read and decoded on a worker: a large one takes a while, and the window keeps
    // answering. Dropped with the section (the request object goes with it).
    QtConcurrent::run([path] {
        return scanPictureFile(path);
    }).then(m_request.data(), [this](const Result<ScanPicture>& picture) {
        if (!picture) {
            // A picture past the bounds says how large it is; any other failure says what to choose.
            const int code = picture.error().code;
            showScanError(code == pictures::TooLarge || code == pictures::FileTooLarge
                              ? QStringLiteral("This picture could not be read. ") + picture.error().message
                              : QStringLiteral("This picture could not be read. Choose a PNG, JPEG, GIF, WebP or "
                                               "HEIC photo of the receipt."));
            return;
        }
        sendToReader(picture.value());
    });
}

void ReceiptSection::showScanError(const QString& text)
{
    m_request->deleteLater();
    m_request = nullptr;
    setScanning(false);
    m_error->setText(text);
    m_error->show();
}

void ReceiptSection::sendToReader(const ScanPicture& picture)
{
    const AppSettings& settings = m_store.data().settings;
    AIService::readReceipt(picture.bytes, picture.mediaType, settings.defaultModel, settings.apiKey, m_request,
                           [this](const Result<AIService::ReceiptRead>& read) {
                               if (!read) {
                                   showScanError(read.error().description());
                                   return;
                               }
                               m_request->deleteLater();
                               m_request = nullptr;
                               setScanning(false);
                               emit receiptRead(read.value());
                           });
}

void ReceiptSection::setScanning(bool on)
{
    m_scan->setEnabled(!on);
    m_scan->setText(on ? QStringLiteral("Reading receipt\u2026") : QStringLiteral("Scan a receipt with AI"));
    m_busy->setRunning(on);
}

void ReceiptSection::refresh()
{
    const bool attached = !m_attachment.isEmpty();
    m_attach->setVisible(!attached);
    m_attachedRow->setVisible(attached);
    // Only the Anthropic key reads receipts.
    m_scan->setVisible(!m_store.data().settings.apiKey.isEmpty());
}

} // namespace kv
