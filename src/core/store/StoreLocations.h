#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace kv {

// The user-defaults suite shared with QuorbMCP (`quorb.syncDir`) and the shell.
class UserDefaults
{
public:
    // The application's suite: QSettings("com.local.kestrelvault").
    UserDefaults();
    // An INI file at `path`, for tests.
    explicit UserDefaults(const QString& path);
    ~UserDefaults();

    static constexpr const char* kOnboarded = "quorb.onboarded";
    static constexpr const char* kSyncDir = "quorb.syncDir";
    static constexpr const char* kNotifyLastRun = "kv.notify.lastRun";

    QString syncDir() const;
    void setSyncDir(const QString& path);
    void removeSyncDir();
    QSettings& settings() { return *m_settings; }

private:
    std::unique_ptr<QSettings> m_settings;
};

// Where the store keeps its files. Defaults are the application's; tests pass their own.
struct StoreLocations
{
    QString dataDirectory;    // local data folder: backups, attachments, logos, secrets, instance lock
    QString userDefaultsFile; // empty: the application's own suite

    static QString defaultDataDirectory(); // GenericDataLocation + "/Kestrelvault"
    static StoreLocations defaults();

    QString backupsDir() const;
    QString attachmentsDir() const;
    QString logosDir() const;
    QString localDataFile() const;
};

} // namespace kv
