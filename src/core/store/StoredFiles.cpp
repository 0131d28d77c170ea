#include "core/store/StoredFiles.h"

#include "core/model/TextTrim.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/Completion.h"
#include "core/store/DocumentHost.h"
#include "core/store/FileOps.h"
#include "core/store/SetIfChanged.h"
#include "core/store/StoreText.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kv {

namespace {

constexpr qsizetype kMinImageBytes = 201; // 200 bytes or fewer is an error page or a tracking pixel

const QString kDomain = QStringLiteral("StoredFiles");

QString newPictureName(const QString& ext)
{
    return QStringLiteral("img-") + storetext::upperUuid(QUuid::createUuid()) + QLatin1Char('.') + ext;
}

Error notADirectImage()
{
    return Error{kDomain, 3, QStringLiteral("That link isn't a direct image. Paste an image URL (ends in .jpg/.png).")};
}

QString replyMimeType(const QNetworkReply* reply)
{
    QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype semicolon = type.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

// The picture's extension as the answer names it, by its content type, else by the address; empty
// when neither names a picture, and then the link is not taken for one. The file is named for what
// its bytes are.
QString imageExtension(const QNetworkReply* reply, const QUrl& url)
{
    const QString mime = replyMimeType(reply);
    if (mime.contains(QLatin1String("png")))
        return QStringLiteral("png");
    if (mime.contains(QLatin1String("gif")))
        return QStringLiteral("gif");
    if (mime.contains(QLatin1String("webp")))
        return QStringLiteral("webp");
    if (mime.contains(QLatin1String("image")))
        return QStringLiteral("jpg");
    const QString pathExt = QFileInfo(url.path()).suffix().toLower();
    static const QStringList known{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic")};
    if (known.contains(pathExt))
        return pathExt == QLatin1String("jpeg") ? QStringLiteral("jpg") : pathExt;
    return QString();
}

} // namespace

StoredFiles::StoredFiles(DocumentHost& document, QString attachmentsDir, int networkTimeoutMs, int deadlineMs)
    : m_document(document)
    , m_attachmentsDir(std::move(attachmentsDir))
    , m_network(this, networkTimeoutMs)
    , m_limits(network::withDeadline(network::limits::image, deadlineMs))
{
}

QString StoredFiles::ensuredDir() const
{
    QString dir = m_attachmentsDir;
    fileops::ensureDir(dir); // a failure shows as the write's own error
    return dir;
}

std::optional<QString> StoredFiles::attachmentPath(const QString& name) const
{
    if (!storetext::isBareName(name))
        return std::nullopt;
    return QDir(m_attachmentsDir).filePath(name);
}

PickedFileCopy StoredFiles::startCopy(QObject* context, PickedFileCopy::Copy copy, Stored done)
{
    return PickedFileCopy::start(context ? context : this, std::move(copy),
                                 [files = QPointer<StoredFiles>(this), done = std::move(done)](Result<QString> name) {
                                     if (!name && files)
                                         files->m_document.setLastError(name.error().message);
                                     if (done)
                                         done(std::move(name));
                                 });
}

PickedFileCopy StoredFiles::storeAttachment(const QString& sourcePath, const QUuid& id, QObject* context, Stored done)
{
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("dat");
    const QString name = storetext::upperUuid(id) + QLatin1Char('.') + ext;
    const QString dir = m_attachmentsDir;
    return startCopy(
        context,
        [sourcePath, dir, name](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            fileops::ensureDir(dir); // a failure shows as the copy's own error
            const QString target = QDir(dir).filePath(name);
            // The file already attached, chosen again: copying it onto itself would only rewrite it.
            const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
            if (!canonicalTarget.isEmpty() && QFileInfo(sourcePath).canonicalFilePath() == canonicalTarget)
                return name;
            // The copy replaces an earlier file of the same name by rename, so the old one stays
            // until the new one is complete.
            const Status copied = pickedfiles::copyAttachment(sourcePath, target, cancelled);
            if (!copied)
                return pickedfiles::failureLine(copied.error(), QStringLiteral("Could not attach file: "));
            return name;
        },
        std::move(done));
}

PickedFileCopy StoredFiles::storeImageFile(const QString& sourcePath, QObject* context, Stored done)
{
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    const QString name = newPictureName(ext);
    const QString dir = m_attachmentsDir;
    return startCopy(
        context,
        [sourcePath, dir, name](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            fileops::ensureDir(dir);
            const Status copied = pickedfiles::copyPicture(sourcePath, QDir(dir).filePath(name), cancelled);
            if (!copied)
                return pickedfiles::failureLine(copied.error(), QStringLiteral("Could not add image: "));
            return name;
        },
        std::move(done));
}

PickedFileCopy StoredFiles::storeImageData(const QByteArray& bytes, const QString& ext, QObject* context, Stored done)
{
    const QString name = newPictureName(ext);
    const QString dir = m_attachmentsDir;
    return startCopy(
        context,
        [bytes, path = QDir(dir).filePath(name), name](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            const Status written = pickedfiles::writePicture(bytes, path, cancelled);
            if (!written)
                return pickedfiles::failureLine(written.error(), QStringLiteral("Could not save image: "));
            return name;
        },
        std::move(done));
}

void StoredFiles::fetchImage(const QString& text, QObject* context, std::function<void(Result<QString>)> done)
{
    const Completion<QString> complete(context ? context : this, std::move(done));

    const QString trimmed = trimSpacesAndTabs(text);
    const QUrl url(trimmed, QUrl::StrictMode);
    // The scheme test is on the text as typed: "HTTPS://" is not accepted, as a URL parser that keeps
    // the letter case would not accept it either.
    const QString typedScheme = trimmed.left(qMax<qsizetype>(0, trimmed.indexOf(QLatin1Char(':'))));
    if (!url.isValid() || url.scheme().isEmpty() || !typedScheme.startsWith(QLatin1String("http"))) {
        const QString line = QStringLiteral("Enter a valid image URL (https://…).");
        m_document.setLastError(line);
        complete.later(this, Error{kDomain, 1, line});
        return;
    }

    setBusy(true);
    const network::BoundedReply* bounds = network::boundedGet(m_network.get(), url, m_limits);
    QNetworkReply* reply = bounds->reply();
    connect(reply, &QNetworkReply::finished, this, [this, reply, bounds, url, complete] {
        reply->deleteLater();
        // Why the answer gives no picture to store; none when it does.
        const std::optional<Error> refusal = [&]() -> std::optional<Error> {
            const int status = network::httpStatus(reply);
            if (auto failed = network::fetchFailure(*bounds)) {
                m_document.setLastError(QStringLiteral("Image fetch failed: ") + failed->message);
                return failed;
            }
            if (status < 200 || status > 299) {
                const QString line = QStringLiteral("Image fetch failed: HTTP %1").arg(status);
                m_document.setLastError(line);
                return Error{QStringLiteral("HTTP"), status, line};
            }
            // A tiny answer is an error page or a tracking pixel: no picture, and nothing to report.
            if (bounds->body().size() < kMinImageBytes)
                return Error{kDomain, 2, QStringLiteral("No image at that address.")};
            if (imageExtension(reply, url).isEmpty()) {
                m_document.setLastError(notADirectImage().message);
                return notADirectImage();
            }
            return std::nullopt;
        }();
        if (refusal) {
            complete(*refusal);
            setBusy(false);
            return;
        }
        // Checked by its header and written on a worker, as a chosen picture is: a file of a few
        // hundred kilobytes can take the header check seconds. Busy until it is in place.
        storeFetchedImage(bounds->body(), [this, complete](const Result<QString>& stored) {
            complete(stored);
            setBusy(false);
        });
    });
}

void StoredFiles::storeFetchedImage(const QByteArray& bytes, Stored done)
{
    const QString dir = m_attachmentsDir;
    startCopy(
        this,
        [bytes, dir](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            // What the server calls an image may be a drawing that reads other files (SVG), or a
            // picture that declares more pixels than any picture may have.
            const Result<pictures::Header> header = pictures::inspect(bytes);
            if (!header && header.error().code == pictures::NotAPicture)
                return notADirectImage();
            if (!header)
                return pickedfiles::failureLine(header.error(), QStringLiteral("Image fetch failed: "));
            // Named for what it is, whatever the server called it.
            const QString name = newPictureName(pictures::extensionOf(header.value().format));
            const Status written = pickedfiles::writeCheckedPicture(bytes, QDir(dir).filePath(name), cancelled);
            if (!written)
                return pickedfiles::failureLine(written.error(), QStringLiteral("Could not save image: "));
            return name;
        },
        std::move(done));
}

void StoredFiles::setBusy(bool value)
{
    setIfChanged(m_busy, value, this, &StoredFiles::busyChanged);
}

} // namespace kv
