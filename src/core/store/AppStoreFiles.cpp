// Files that belong to records (attachments, pictures) and the logos of merchants and wallets. They
// live in the local data folder, never in the sync folder; the document holds bare file names only.
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"

#include "core/store/FileOps.h"
#include "core/store/NetworkText.h"
#include "core/store/StoreText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace kv {

namespace {

// A fetched image body must be at least this long. A shorter body is dropped without storing a
// file and without setting an error.
constexpr qsizetype kMinImageBytes = 201; // 200 bytes or fewer is an error page or a tracking pixel
// A logo answer shorter than this is reported as no logo found.
constexpr qsizetype kMinLogoBytes = 101;  // the icon service's "no icon" answers are tiny

QString upperUuid(const QUuid& id)
{
    // Upper-case without braces. Used both for attachment names and for account logo keys.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString newPictureName(const QString& ext)
{
    // Each call makes a fresh random name, so two pictures added from the same source never
    // overwrite one another.
    return QStringLiteral("img-") + upperUuid(QUuid::createUuid()) + QLatin1Char('.') + ext;
}

// A deterministic 64-bit hash of the key as a non-negative decimal number; the most negative value
// has no positive counterpart in a signed type, so the magnitude is taken unsigned.
QString logoHashText(const QString& key)
{
    // The first 8 bytes of the SHA-256 digest are read big-endian into 64 bits.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(digest.at(i));
    const qint64 value = qint64(bits);
    // For example, eight 0xFF bytes read as -1 signed and give magnitude 1. 0x80 followed by seven
    // zero bytes gives 9223372036854775808, which fits only in the unsigned type.
    const quint64 magnitude = value < 0 ? quint64(0) - bits : bits;
    return QString::number(magnitude);
}

QString logoFileName(const QString& key, const LogoTarget& target, const QString& ext)
{
    // The -a/-m suffix keeps account and merchant logos in separate files even when their hash
    // text is equal.
    return logoHashText(key) + (target.isAccount() ? QStringLiteral("-a.") : QStringLiteral("-m.")) + ext;
}

// Runs `f` from the event loop, on the context's thread, unless the context is gone by then.
void later(QObject* context, std::function<void()> f)
{
    // Queued, so a callback handed to it never runs inside the call that scheduled it.
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

QString replyMimeType(const QNetworkReply* reply)
{
    QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Parameters after ';' are dropped and the rest lowercased. For example, "Image/PNG;
    // charset=x" becomes "image/png".
    const qsizetype semicolon = type.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

} // namespace

QString AppStore::ensuredAttachmentsDir() const
{
    const QString dir = attachmentsDir();
    fileops::ensureDir(dir); // a failure shows as the write's own error
    return dir;
}

QString AppStore::ensuredLogosDir() const
{
    const QString dir = logosDir();
    // As with attachments, a failure to create the folder shows up as the write's own error.
    fileops::ensureDir(dir);
    return dir;
}

// ---------------------------------------------------------------- attachments and pictures

std::optional<QString> AppStore::attachmentURL(const QString& name) const
{
    // Only a bare name resolves. The path is built whether or not the file exists.
    if (!storetext::isBareName(name))
        return std::nullopt;
    return QDir(attachmentsDir()).filePath(name);
}

std::optional<QString> AppStore::storeAttachment(const QString& sourcePath, const QUuid& id)
{
    // A source without a suffix is stored with the suffix "dat".
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("dat");
    // The name comes from the record id, so a second attachment for the same id replaces the first
    // file.
    const QString name = upperUuid(id) + QLatin1Char('.') + ext;
    // The copy replaces an earlier file of the same name by rename, so the old one stays until the
    // new one is complete.
    const Status copied = fileops::copyAtomically(sourcePath, QDir(ensuredAttachmentsDir()).filePath(name));
    if (!copied) {
        setLastError(QStringLiteral("Could not attach file: ") + copied.error().description());
        return std::nullopt;
    }
    return name;
}

std::optional<QString> AppStore::storeImageFile(const QString& sourcePath)
{
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    const QString name = newPictureName(ext);
    const Status copied = fileops::copyAtomically(sourcePath, QDir(ensuredAttachmentsDir()).filePath(name));
    if (!copied) {
        setLastError(QStringLiteral("Could not add image: ") + copied.error().description());
        return std::nullopt;
    }
    return name;
}

std::optional<QString> AppStore::storeImageData(const QByteArray& bytes, const QString& ext)
{
    const QString name = newPictureName(ext);
    const Status written = fileops::writeAtomically(QDir(ensuredAttachmentsDir()).filePath(name), bytes);
    if (!written) {
        setLastError(QStringLiteral("Could not save image: ") + written.error().description());
        return std::nullopt;
    }
    return name;
}

void AppStore::fetchImage(const QString& text, QObject* context, std::function<void(std::optional<QString>)> done)
{
    // A null context makes the store the caller. Once the context is destroyed, `deliver` silently
    // drops the result.
    QPointer<QObject> caller = context ? context : this;
    auto deliver = [caller, done](std::optional<QString> name) {
        if (caller && done)
            done(std::move(name));
    };

    // Only spaces and tabs are trimmed before parsing in strict mode.
    const QString trimmed = trimSpacesAndTabs(text);
    const QUrl url(trimmed, QUrl::StrictMode);
    // The scheme test is on the text as typed: "HTTPS://" is not accepted, as a URL parser that keeps
    // the letter case would not accept it either.
    const QString typedScheme = trimmed.left(qMax<qsizetype>(0, trimmed.indexOf(QLatin1Char(':'))));
    if (!url.isValid() || url.scheme().isEmpty() || !typedScheme.startsWith(QLatin1String("http"))) {
        setLastError(QStringLiteral("Enter a valid image URL (https://…)."));
        later(this, [deliver] { deliver(std::nullopt); });
        return;
    }

    // The busy flag is cleared at the end of the finished handler on every path, after the caller
    // has been answered.
    setImageFetchBusy(true);
    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, deliver] {
        // The reply is still read below, so it is freed later rather than now.
        reply->deleteLater();
        std::optional<QString> stored;
        const int status = network::httpStatus(reply);
        if (network::transportFailed(reply)) {
            setLastError(QStringLiteral("Image fetch failed: ") + network::describeError(reply->error()));
        } else if (status < 200 || status > 299) {
            setLastError(QStringLiteral("Image fetch failed: HTTP %1").arg(status));
        } else {
            const QByteArray body = reply->readAll();
            if (body.size() >= kMinImageBytes) {
                const QString mime = replyMimeType(reply);
                QString ext;
                // Specific types are tested before the generic "image" match, which maps to jpg.
                // For example, "image/jpeg" gives jpg and "image/gif" gives gif.
                if (mime.contains(QLatin1String("png")))
                    ext = QStringLiteral("png");
                else if (mime.contains(QLatin1String("gif")))
                    ext = QStringLiteral("gif");
                else if (mime.contains(QLatin1String("webp")))
                    ext = QStringLiteral("webp");
                else if (mime.contains(QLatin1String("image")))
                    ext = QStringLiteral("jpg");
                else {
                    // When the content type names no image, the path suffix decides. For example,
                    // "/a/b.JPEG" gives jpg, and an unknown suffix leaves the type empty.
                    const QString pathExt = QFileInfo(url.path()).suffix().toLower();
                    static const QStringList known{QStringLiteral("png"),  QStringLiteral("jpg"),
                                                   QStringLiteral("jpeg"), QStringLiteral("gif"),
                                                   QStringLiteral("webp"), QStringLiteral("heic")};
                    if (known.contains(pathExt))
                        ext = pathExt == QLatin1String("jpeg") ? QStringLiteral("jpg") : pathExt;
                }
                // No usable type: an error is set and the caller gets nullopt. Otherwise the bytes
                // are stored under a fresh picture name.
                if (ext.isEmpty())
                    setLastError(
                        QStringLiteral("That link isn't a direct image. Paste an image URL (ends in .jpg/.png)."));
                else
                    stored = storeImageData(body, ext);
            }
        }
        deliver(stored);
        setImageFetchBusy(false);
    });
}

// ---------------------------------------------------------------- logos

QString AppStore::logoKey(const LogoTarget& target)
{
    // Merchant keys are trimmed and lowercased, so "Shop " and "shop" share one logo. Account keys
    // are the upper-case id.
    if (target.isMerchant())
        return trimSpacesAndTabs(target.merchantName()).toLower();
    return upperUuid(target.accountId());
}

std::optional<QString> AppStore::logoFilename(const LogoTarget& target) const
{
    const AppSettings& s = m_data.settings;
    const auto& table = target.isMerchant() ? s.merchantLogos : s.accountLogos;
    const QString name = table.value(logoKey(target));
    // An empty or non-bare stored name counts as no logo, so no path outside the logos folder is
    // ever built from the table.
    if (name.isEmpty() || !storetext::isBareName(name))
        return std::nullopt;
    return name;
}

void AppStore::storeFilename(const LogoTarget& target, const std::optional<QString>& name)
{
    const QString key = logoKey(target);
    // A nullopt name removes the entry. Either way the change is announced as Settings.
    edit(DocumentChange::Settings, [&](AppData& d) {
        auto& table = target.isMerchant() ? d.settings.merchantLogos : d.settings.accountLogos;
        if (name)
            table.insert(key, *name);
        else
            table.remove(key);
    });
}

std::optional<QString> AppStore::logoURL(const LogoTarget& target) const
{
    const auto name = logoFilename(target);
    if (!name)
        return std::nullopt;
    const QString path = QDir(logosDir()).filePath(*name);
    // The recorded name alone is not enough: a missing file gives nullopt. This is what hasLogo
    // relies on.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool AppStore::hasLogo(const LogoTarget& target) const
{
    return logoURL(target).has_value();
}

void AppStore::setLogoFile(const QString& sourcePath, const LogoTarget& target)
{
    const QString key = logoKey(target);
    // A blank merchant name gives an empty key, and then nothing is written or recorded.
    if (key.isEmpty())
        return;
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    // The name depends only on key, target kind and suffix, so a new logo with the same suffix
    // replaces the old file in place.
    const QString name = logoFileName(key, target, ext);
    const Status copied = fileops::copyAtomically(sourcePath, QDir(ensuredLogosDir()).filePath(name));
    if (!copied) {
        setLastError(QStringLiteral("Could not set logo: ") + copied.error().description());
        return;
    }
    storeFilename(target, name);
}

void AppStore::setLogoData(const QByteArray& bytes, const QString& ext, const LogoTarget& target)
{
    const QString key = logoKey(target);
    if (key.isEmpty())
        return;
    const QString name = logoFileName(key, target, ext);
    const Status written = fileops::writeAtomically(QDir(ensuredLogosDir()).filePath(name), bytes);
    if (!written) {
        setLastError(QStringLiteral("Could not save logo: ") + written.error().description());
        return;
    }
    storeFilename(target, name);
}

QString AppStore::normalizedLogoDomain(const QString& domain)
{
    QString d = trimSpacesAndTabs(domain).toLower();
    d.remove(QStringLiteral("https://"));
    d.remove(QStringLiteral("http://"));
    d.remove(QStringLiteral("www."));
    const qsizetype slash = d.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        d.truncate(slash);
    if (!d.isEmpty() && !d.contains(QLatin1Char('.')))
        d += QStringLiteral(".com");
    return d;
}

QString AppStore::faviconServiceBase()
{
    // The environment variable, when set and non-empty, replaces the default service base.
    const QByteArray env = qgetenv("QUORB_URL_FAVICON");
    return env.isEmpty() ? QStringLiteral("https://www.google.com") : QString::fromUtf8(env);
}

void AppStore::fetchLogo(const QString& domain, const LogoTarget& target, QObject* context, std::function<void()> done)
{
    QPointer<QObject> caller = context ? context : this;
    auto finish = [caller, done] {
        if (caller && done)
            done();
    };

    const QString d = normalizedLogoDomain(domain);
    const QString base = faviconServiceBase();
    // A domain that could not stand in an address as typed (a space, for instance) is no domain.
    if (d.isEmpty() || !QUrl(base + QStringLiteral("/s2/favicons?sz=128&domain=") + d, QUrl::StrictMode).isValid()) {
        later(this, finish);
        return;
    }
    QUrl url(base);
    url.setPath(QStringLiteral("/s2/favicons"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sz"), QStringLiteral("128"));
    // The domain is percent-encoded except for '.', '-', '_', '~' and ':'.
    query.addQueryItem(QStringLiteral("domain"), QString::fromUtf8(QUrl::toPercentEncoding(d, ".-_~:")));
    url.setQuery(query);
    // The base taken from the environment may not form a usable address. Then the fetch ends at
    // once, still answering from the event loop.
    if (!url.isValid() || url.scheme().isEmpty()) {
        later(this, finish);
        return;
    }

    setLogoFetchBusy(true);
    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    // Capturing the store as context drops the handler if the store is destroyed first.
    connect(reply, &QNetworkReply::finished, this, [this, reply, d, target, finish] {
        reply->deleteLater();
        // The status is not looked at: the icon service answers unknown sites with a small default.
        if (network::transportFailed(reply)) {
            setLastError(QStringLiteral("Logo fetch failed: ") + network::describeError(reply->error()));
        } else {
            const QByteArray body = reply->readAll();
            // The bytes are always saved with the png suffix, whatever the service sent.
            if (body.size() >= kMinLogoBytes)
                setLogoData(body, QStringLiteral("png"), target);
            else
                setLastError(QStringLiteral("No logo found for ") + d + QLatin1Char('.'));
        }
        // The busy flag is cleared before the caller is told, so `done` sees the fetch as
        // finished.
        setLogoFetchBusy(false);
        finish();
    });
}

void AppStore::removeLogo(const LogoTarget& target)
{
    // Only a bare name inside the logos folder is ever deleted.
    if (const auto name = logoFilename(target))
        QFile::remove(QDir(logosDir()).filePath(*name));
    // The table entry is cleared even when no name was recorded or the file was already gone.
    storeFilename(target, std::nullopt);
}

} // namespace kv
