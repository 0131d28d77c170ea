#pragma once

#include "core/store/SecretStore.h"

#include <atomic>
#include <memory>

namespace kv {

// The desktop keyring (Secret Service / KWallet through QtKeychain). Callable from any thread:
// each call blocks its caller until the keyring answers or the time limit passes.
class KeyringSecretStore : public SecretStore
{
public:
    explicit KeyringSecretStore(QString service = QStringLiteral("com.local.kestrelvault"), int timeoutMs = 5000);

    Result<SecretMap> readAll(const QStringList& keys) override;
    Status write(const QString& key, const QString& value) override;

    // Error codes of the keyring's errors that mean "no keyring here" rather than a real failure.
    static constexpr int kUnavailable = 1;

private:
    QString m_service;
    int m_timeoutMs;
};

// The application's secret store: the keyring while it answers, else secrets.json (0600) in the
// local data folder. Entries from an earlier run without keyring are still read from the file.
class KeyringWithFallbackSecretStore : public SecretStore
{
public:
    KeyringWithFallbackSecretStore(std::shared_ptr<SecretStore> keyring, QString fallbackPath);
    // The application's: the system keyring and `<data folder>/secrets.json`.
    static std::shared_ptr<SecretStore> forDataDirectory(const QString& dataDirectory);

    Result<SecretMap> readAll(const QStringList& keys) override;
    Status write(const QString& key, const QString& value) override;
    bool usingFallback() const { return m_keyringDown.load(); }

private:
    std::shared_ptr<SecretStore> m_keyring;
    FileSecretStore m_file;
    // Read while the document loads on a worker, set from the window's writes.
    std::atomic<bool> m_keyringDown = false;
};

} // namespace kv
