/*
 * Forwards the older media names to AppStore and storetext, with two lookups of its own that also
 * require an existing regular file: fileIn joins a folder and a bare name, attachmentPath checks
 * the store's path.
 */
#include "widgets/Media.h"

#include "store/AppStore.h"
#include "store/StoreText.h"

#include <QDir>
#include <QFileInfo>

namespace kv::media {

bool isBareName(const QString& name)
{
    return storetext::isBareName(name);
}

std::optional<QString> fileIn(const QString& folder, const QString& name)
{
    // An empty folder or a name that is not bare gives none before any path is built.
    if (folder.isEmpty() || !isBareName(name))
        return std::nullopt;
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> attachmentPath(const AppStore& store, const QString& filename)
{
    const auto path = store.attachmentURL(filename);
    // A store path that names a missing file or a directory also counts as none.
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

QString logoKey(const LogoTarget& target)
{
    return AppStore::logoKey(target);
}

std::optional<QString> logoPath(const AppStore& store, const LogoTarget& target)
{
    return store.logoURL(target);
}

std::optional<QString> storeImageFile(AppStore& store, const QString& sourcePath)
{
    return store.storeImageFile(sourcePath);
}

} // namespace kv::media
