#include "widgets/Media.h"

#include "store/AppStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace kv::media {

bool isBareName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> fileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !isBareName(name))
        return std::nullopt;
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> attachmentPath(const AppStore& store, const QString& filename)
{
    return fileIn(store.attachmentsDir(), filename);
}

QString logoKey(const LogoTarget& target)
{
    if (target.isMerchant())
        return target.merchantName().trimmed().toLower();
    return target.accountId().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> logoPath(const AppStore& store, const LogoTarget& target)
{
    const QString key = logoKey(target);
    if (key.isEmpty())
        return std::nullopt;
    const auto& settings = store.data().settings;
    const auto& map = target.isMerchant() ? settings.merchantLogos : settings.accountLogos;
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return fileIn(store.logosDir(), *it);
}

std::optional<QString> storeImageFile(AppStore& store, const QString& sourcePath)
{
    const QString folder = store.attachmentsDir();
    QString extension = QFileInfo(sourcePath).suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    const QString name = QStringLiteral("img-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QLatin1Char('.') + extension;

    QString error;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder “%1” could not be created.").arg(folder);
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = QDir(folder).filePath(name);
        QFile source(sourcePath);
        if (!source.copy(target)) {
            error = source.errorString();
        } else {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            return name;
        }
    }
    store.setLastError(QStringLiteral("Could not add image: ") + error);
    return std::nullopt;
}

} // namespace kv::media
