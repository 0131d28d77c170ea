#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace kv {

// The six settings that are secrets: they live in the keyring (or secrets.json), never in data.json.
const QStringList& secretSettingKeys();

using SecretMap = QMap<QString, QString>;

// Reads the secret fields of the settings (all six keys, empty values included).
SecretMap secretsOf(const AppSettings& settings);
// Writes the given values into the secret fields; keys not in the map are left alone.
void applySecrets(AppSettings& settings, const SecretMap& secrets);
// Empties every secret field: the form the data file keeps.
void blankSecrets(AppSettings& settings);
bool hasAnySecret(const AppSettings& settings);

// Where the secrets live. Calls are synchronous and come from the GUI thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // Every stored secret among `keys`; a missing key is simply absent from the map.
    virtual Result<SecretMap> readAll(const QStringList& keys) = 0;
    // An empty value removes the entry.
    virtual Status write(const QString& key, const QString& value) = 0;
};

// secrets.json (mode 0600) in the local data folder, for systems where no keyring answers.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString path);
    Result<SecretMap> readAll(const QStringList& keys) override;
    Status write(const QString& key, const QString& value) override;
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Kept only in memory: for tests.
class MemorySecretStore : public SecretStore
{
public:
    Result<SecretMap> readAll(const QStringList& keys) override;
    Status write(const QString& key, const QString& value) override;
    SecretMap values;
    int writes = 0;
};

} // namespace kv
