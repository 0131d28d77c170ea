/*
 * Keeps the sync folder setting in a settings suite and derives the store's fixed folders and data
 * file from one data directory. Each path joins a fixed name onto dataDirectory.
 */
#include "core/store/StoreLocations.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kv {

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("com.local.kestrelvault")))
{
}

UserDefaults::UserDefaults(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::syncDir() const
{
    // Reloads first, so a value that another process sharing the suite wrote is seen, not an older
    // cached one.
    m_settings->sync();
    return m_settings->value(QLatin1String(kSyncDir)).toString();
}

void UserDefaults::setSyncDir(const QString& path)
{
    m_settings->setValue(QLatin1String(kSyncDir), path);
    // Flushed at once, so other readers of the suite see the new folder without waiting.
    m_settings->sync();
}

void UserDefaults::removeSyncDir()
{
    m_settings->remove(QLatin1String(kSyncDir));
    m_settings->sync();
}

QString StoreLocations::defaultDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrelvault");
}

StoreLocations StoreLocations::defaults()
{
    return StoreLocations{defaultDataDirectory(), QString()};
}

QString StoreLocations::backupsDir() const
{
    // QDir::filePath joins with one separator: a dataDirectory of "/d" gives "/d/backups".
    return QDir(dataDirectory).filePath(QStringLiteral("backups"));
}

QString StoreLocations::attachmentsDir() const
{
    return QDir(dataDirectory).filePath(QStringLiteral("attachments"));
}

QString StoreLocations::logosDir() const
{
    return QDir(dataDirectory).filePath(QStringLiteral("logos"));
}

QString StoreLocations::localDataFile() const
{
    return QDir(dataDirectory).filePath(QStringLiteral("data.json"));
}

} // namespace kv
