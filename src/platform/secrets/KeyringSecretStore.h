#pragma once

#include "core/store/SecretStore.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kv {

// The desktop keyring (Secret Service / KWallet through QtKeychain). Callable from any thread:
// each call blocks its caller until the keyring answers or the time limit passes.
class KeyringSecretStore : public SecretStore
{
public:
    explicit KeyringSecretStore(QString service = QStringLiteral("com.local.kestrelvault"), int timeoutMs = 5000);

    Result<SecretMap> readAll(const QStringList& keys) override;
    Status write(const QString& key, const QString& value) override;

    // Starts reading `key` and returns once the keyring thread has begun that read, or at the time
    // limit. The first readAll that asks for `key` takes this read's answer (within the same time
    // limit, counted from here) rather than asking the keyring again; a write of `key` before then
    // drops it. Made once, as the application starts: QtKeychain picks its backend on its first job
    // with a blocking D-Bus call, which must be over before the GUI thread makes any of its own (Qt
    // keeps the error of a blocking call in one unguarded field of the shared bus connection, so
    // two failing at once on two threads corrupt memory).
    void startReading(const QString& key);

    // Error codes of the keyring's errors that mean "no keyring here" rather than a real failure.
    static constexpr int kUnavailable = 1;

private:
    struct EarlyRead;

    QString m_service;
    int m_timeoutMs;
    std::mutex m_earlyMutex;
    std::shared_ptr<EarlyRead> m_early; // the read startReading began, until a readAll takes it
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
