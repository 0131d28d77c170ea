#include "gui/transactions/ReceiptScanRow.h"

#include "core/model/Clock.h"
#include "core/model/RegularFile.h"
#include "core/pictures/PictureDecode.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/WorkingButton.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

ReceiptScanRow::ReceiptScanRow(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("receiptScanRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));
    auto* row = new QHBoxLayout;
    m_scan = new WorkingButton(icons::icon(QStringLiteral("doc.text.viewfinder")),
                               QStringLiteral("Scan a receipt with AI"), this);
    m_scan->setObjectName(QStringLiteral("scanReceiptButton"));
    m_scan->setAutoDefault(false);
    row->addWidget(m_scan);
    m_busy = new BusyIndicator(this);
    m_busy->setObjectName(QStringLiteral("scanReceiptBusy"));
    row->addWidget(m_busy);
    row->addStretch(1);
    layout->addLayout(row);
    m_error = Labels::make(QString(), Theme::TextStyle::Caption, Theme::red(), this);
    m_error->setObjectName(QStringLiteral("scanReceiptError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    connect(m_scan, &QPushButton::clicked, this, &ReceiptScanRow::scan);
}

QStringList ReceiptScanRow::scanExtensions()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
            QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("webp")};
}

Result<ReceiptScanRow::ScanPicture> ReceiptScanRow::scanPicture(const QByteArray& bytes)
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

Result<ReceiptScanRow::ScanPicture> ReceiptScanRow::scanPictureFile(const QString& path,
                                                                    const std::function<bool()>& cancelled)
{
    QFile file;
    if (!regularfile::open(file, path))
        return pictures::unreadable();
    if (file.size() > pictures::maxFileBytes)
        return pictures::fileTooLarge();
    const QByteArray bytes = file.read(pictures::maxFileBytes + 1);
    // A cancelled scan's answer reaches no one; it only has to end soon.
    if (cancelled())
        return pictures::unreadable();
    return scanPicture(bytes);
}

bool ReceiptScanRow::isScanning() const
{
    return (m_picture && m_picture->isRunning()) || m_request;
}

void ReceiptScanRow::scan()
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
    setScanning(true);
    // The photo is read, decoded and put into the request's body on a worker: a large one takes a
    // while, the window keeps answering, and an editor closed meanwhile stops the job before any
    // request starts. The job is the row's: it goes with the row, and with the editor's end.
    const QString model = m_store.data().settings.defaultModel;
    const QDate today = Clock::today();
    m_picture = BackgroundJob::start<Result<QByteArray>>(
        this, this,
        {QStringLiteral("Scan a receipt with AI"),
         QStringLiteral("Reading \u201C%1\u201D\u2026").arg(QFileInfo(path).fileName()), QStringLiteral("scanReceipt")},
        [path, model, today](const BackgroundJob::CancelCheck& cancelled) -> Result<QByteArray> {
            const Result<ScanPicture> picture = scanPictureFile(path, cancelled);
            if (!picture)
                return picture.error();
            // A cancelled scan's body goes to no one: it is not made.
            if (cancelled())
                return pictures::unreadable();
            QByteArray body = AIService::receiptBody(picture.value().bytes, picture.value().mediaType, model, today);
            if (cancelled())
                return pictures::unreadable();
            return body;
        },
        [this](const Result<QByteArray>& body) { pictureRead(body); });
    connect(m_picture, &BackgroundJob::cancelled, this, [this] { setScanning(false); });
    // The scan belongs to the editor: leaving it (Cancel, Escape, Save) drops it.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &ReceiptScanRow::stop, Qt::UniqueConnection);
}

void ReceiptScanRow::pictureRead(const Result<QByteArray>& picture)
{
    if (picture) {
        sendToReader(picture.value());
        return;
    }
    // A picture refused by a bound says which; a file that is no picture is told what to choose.
    const Error& error = picture.error();
    const bool notAPicture = error.domain == pictures::errorDomain &&
                             (error.code == pictures::NotAPicture || error.code == pictures::Unreadable);
    showScanError(
        QStringLiteral("This picture could not be read. ") +
        (notAPicture ? QStringLiteral("Choose a PNG, JPEG, GIF, WebP or HEIC photo of the receipt.") : error.message));
}

void ReceiptScanRow::showScanError(const QString& text)
{
    if (m_request)
        m_request->deleteLater();
    m_request = nullptr;
    setScanning(false);
    m_error->setText(text);
    m_error->show();
}

void ReceiptScanRow::sendToReader(const QByteArray& body)
{
    m_request = new QObject(this);
    AIService::sendReceipt(body, m_store.data().settings.apiKey, m_request,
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

void ReceiptScanRow::stop()
{
    if (!isScanning())
        return;
    // Neither the picture nor the reader's answer reaches the form any more.
    if (m_picture)
        m_picture->disconnect(this);
    if (m_picture && m_picture->isRunning())
        m_picture->cancel();
    delete m_request.data();
    setScanning(false);
}

void ReceiptScanRow::setScanning(bool on)
{
    // Kept by the keyboard while it is off for its work: whoever pressed it stays on it.
    if (on)
        m_scan->setWorking(true);
    m_scan->setEnabled(!on);
    if (!on)
        m_scan->setWorking(false);
    m_scan->setText(on ? QStringLiteral("Reading receipt\u2026") : QStringLiteral("Scan a receipt with AI"));
    m_busy->setRunning(on);
}

} // namespace kv
