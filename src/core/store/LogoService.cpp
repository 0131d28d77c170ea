/*
 * Stores, finds and removes the logo files of merchants and wallets. Each target maps through
 * key() to an entry in the settings' merchantLogos or accountLogos table whose value is a bare
 * file name in the logos folder, and url() resolves that name and checks the file exists. setFile,
 * setData and fetch all end in startWrite, which writes the file on a worker and then records the
 * name through a settings edit. fetch first turns the typed text into a host, downloads from the
 * icon service and hands a large enough body to setData; busy is set when its request starts and
 * cleared where its outcome is reached.
 */
#include "core/store/LogoService.h"

#include "core/model/TextTrim.h"
#include "core/store/Completion.h"
#include "core/store/DocumentHost.h"
#include "core/store/FileOps.h"
#include "core/store/LogoDomain.h"
#include "core/store/SetIfChanged.h"
#include "core/store/StoreText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace kv {

namespace {

constexpr qsizetype kMinLogoBytes = 101; // the icon service's "no icon" answers are tiny

// A deterministic 64-bit hash of the key as a non-negative decimal number; the most negative value
// has no positive counterpart in a signed type, so the magnitude is taken unsigned.
QString logoHashText(const QString& key)
{
    // The first eight digest bytes are read big-endian; bits 0xFFFFFFFFFFFFFFFF read as -1 as
    // qint64, and 0 - bits then gives magnitude 1, so the text never has a minus sign.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(digest.at(i));
    const qint64 value = qint64(bits);
    const quint64 magnitude = value < 0 ? quint64(0) - bits : bits;
    return QString::number(magnitude);
}

QString logoFileName(const QString& key, const LogoTarget& target, const QString& ext)
{
    // The "-a." or "-m." suffix keeps a merchant and an account whose keys are the same text in
    // separate files; the same key and extension again overwrite the earlier file.
    return logoHashText(key) + (target.isAccount() ? QStringLiteral("-a.") : QStringLiteral("-m.")) + ext;
}

} // namespace

LogoService::LogoService(DocumentHost& document, QString logosDir, int networkTimeoutMs, int deadlineMs)
    : m_document(document)
    , m_logosDir(std::move(logosDir))
    , m_network(this, networkTimeoutMs)
    , m_limits(network::withDeadline(network::limits::logo, deadlineMs))
{
}

QString LogoService::key(const LogoTarget& target)
{
    // Merchants are keyed by trimmed, lower-cased name, so "Acme " and "acme" share one logo;
    // wallets by their id in upper case.
    if (target.isMerchant())
        return trimSpacesAndTabs(target.merchantName()).toLower();
    return storetext::upperUuid(target.accountId());
}

std::optional<QString> LogoService::fileName(const LogoTarget& target) const
{
    const AppSettings& s = m_document.data().settings;
    const auto& table = target.isMerchant() ? s.merchantLogos : s.accountLogos;
    const QString name = table.value(key(target));
    // An entry that is empty or that storetext::isBareName refuses counts as no logo, so url and
    // remove never join such a name to the folder.
    if (name.isEmpty() || !storetext::isBareName(name))
        return std::nullopt;
    return name;
}

void LogoService::record(const LogoTarget& target, const std::optional<QString>& name)
{
    const QString k = key(target);
    // Going through the document's edit under DocumentChange::Settings announces the table change
    // as a settings change.
    m_document.edit(DocumentChange::Settings, [&](AppData& d) {
        auto& table = target.isMerchant() ? d.settings.merchantLogos : d.settings.accountLogos;
        if (name)
            table.insert(k, *name);
        else
            table.remove(k);
    });
}

std::optional<QString> LogoService::url(const LogoTarget& target) const
{
    const auto name = fileName(target);
    if (!name)
        return std::nullopt;
    const QString path = QDir(m_logosDir).filePath(*name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool LogoService::has(const LogoTarget& target) const
{
    return url(target).has_value();
}

PickedFileCopy LogoService::setFile(const QString& sourcePath, const LogoTarget& target, QObject* context,
                                    std::function<void(Status)> done)
{
    const QString k = key(target);
    // A blank key (a merchant name of only spaces and tabs) starts nothing; the default
    // PickedFileCopy returned is not running.
    if (k.isEmpty())
        return {};
    // The stored file keeps the source's extension; a source without one is named as png.
    QString ext = QFileInfo(sourcePath).suffix();
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    const QString name = logoFileName(k, target, ext);
    const QString dir = m_logosDir;
    return startWrite(
        [sourcePath, dir, name](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            fileops::ensureDir(dir);
            // Replaced by rename: the logo shown until now stays whole until the new one is in.
            const Status copied = pickedfiles::copyPicture(sourcePath, QDir(dir).filePath(name), cancelled);
            if (!copied)
                return pickedfiles::failureLine(copied.error(), QStringLiteral("Could not set logo: "));
            return name;
        },
        target, context, std::move(done));
}

PickedFileCopy LogoService::startWrite(PickedFileCopy::Copy copy, const LogoTarget& target, QObject* context,
                                       std::function<void(Status)> done)
{
    return PickedFileCopy::start(
        context ? context : this, std::move(copy),
        [service = QPointer<LogoService>(this), target, done = std::move(done)](Result<QString> written) {
            Status outcome = Done{};
            if (!written)
                outcome = written.error();
            if (service) {
                // The name is recorded before done runs, so done already sees the settings naming
                // the new file.
                if (written)
                    service->record(target, written.value());
                else
                    service->m_document.setLastError(written.error().message);
            }
            if (done)
                done(outcome);
        });
}

PickedFileCopy LogoService::setData(const QByteArray& bytes, const QString& ext, const LogoTarget& target,
                                    QObject* context, std::function<void(Status)> done)
{
    const QString k = key(target);
    if (k.isEmpty())
        return {};
    const QString name = logoFileName(k, target, ext);
    const QString dir = m_logosDir;
    return startWrite(
        [bytes, path = QDir(dir).filePath(name), name](const pickedfiles::CancelCheck& cancelled) -> Result<QString> {
            const Status written = pickedfiles::writePicture(bytes, path, cancelled);
            if (!written)
                return pickedfiles::failureLine(written.error(), QStringLiteral("Could not save logo: "));
            return name;
        },
        target, context, std::move(done));
}

QString LogoService::normalizedDomain(const QString& domain)
{
    return logodomain::normalized(domain);
}

QString LogoService::serviceBase()
{
    // A non-empty QUORB_URL_FAVICON replaces the base; unset or empty, the public service's
    // address is used.
    const QByteArray env = qgetenv("QUORB_URL_FAVICON");
    return env.isEmpty() ? QStringLiteral("https://www.google.com") : QString::fromUtf8(env);
}

void LogoService::fetch(const QString& domain, const LogoTarget& target, QObject* context,
                        std::function<void(Status)> done)
{
    const Completion<Done> complete(context ? context : this, std::move(done));

    // Only a host name is sent: not an empty text, a word with a space or a stray character. The
    // sheet says why; the store asks nothing and says nothing.
    const Result<QString> host = logodomain::host(domain);
    if (!host) {
        // Refusals go through later(), so done runs from the event loop and never before fetch
        // returns.
        complete.later(this, host.error());
        return;
    }
    const QString d = host.value();
    QUrl url(serviceBase());
    url.setPath(QStringLiteral("/s2/favicons"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sz"), QStringLiteral("128"));
    // The host is percent-encoded with dots, hyphens, "_", "~" and ":" kept literal, so a name in
    // another script travels as encoded UTF-8.
    query.addQueryItem(QStringLiteral("domain"), QString::fromUtf8(QUrl::toPercentEncoding(d, ".-_~:")));
    url.setQuery(query);
    // A base taken from the environment that yields no valid URL with a scheme asks nothing and
    // completes with network::unusableAddress.
    if (!url.isValid() || url.scheme().isEmpty()) {
        complete.later(this, network::unusableAddress());
        return;
    }

    setBusy(true);
    const network::BoundedReply* bounds = network::boundedGet(m_network.get(), url, m_limits);
    QNetworkReply* reply = bounds->reply();
    connect(reply, &QNetworkReply::finished, this, [this, reply, bounds, d, target, complete] {
        // Deleted later because this runs inside the reply's own finished signal.
        reply->deleteLater();
        Status outcome = Done{};
        // The status is not looked at: the icon service answers unknown sites with a small default.
        if (const auto failed = network::fetchFailure(*bounds)) {
            m_document.setLastError(QStringLiteral("Logo fetch failed: ") + failed->message);
            outcome = *failed;
        } else {
            const QByteArray& body = bounds->body();
            // A body under kMinLogoBytes counts as no icon: 100 bytes gives "No logo found for d."
            // in lastError and a Logos error with code 1.
            if (body.size() >= kMinLogoBytes) {
                // Written and made durable on a worker; the fetch is busy until the file is in.
                setData(body, QStringLiteral("png"), target, this, [this, complete](const Status& written) {
                    setBusy(false);
                    complete(written);
                });
                // Returning here skips the setBusy(false) below; busy is cleared and complete
                // called only in setData's callback, once the file is recorded or the write
                // failed.
                return;
            }
            const QString line = QStringLiteral("No logo found for ") + d + QLatin1Char('.');
            m_document.setLastError(line);
            outcome = Error{QStringLiteral("Logos"), 1, line};
        }
        setBusy(false);
        complete(outcome);
    });
}

void LogoService::remove(const LogoTarget& target)
{
    // Only a bare name inside the logos folder is ever deleted.
    if (const auto name = fileName(target))
        QFile::remove(QDir(m_logosDir).filePath(*name));
    // The entry is dropped even when no file was deleted, such as when its file was already gone
    // or its name was refused.
    record(target, std::nullopt);
}

void LogoService::setBusy(bool value)
{
    // busyChanged is emitted only when the value really changes.
    setIfChanged(m_busy, value, this, &LogoService::busyChanged);
}

} // namespace kv
