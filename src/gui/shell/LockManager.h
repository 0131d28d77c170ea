#pragma once

#include "platform/lock/Authenticator.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

// The app lock for one run: decided once, when it is created, from requireBiometricUnlock. It
// never locks again during the run, and it opens only on a proven password: an unavailable
// check, a failed check or an error keeps it locked.
class LockManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool checking READ isChecking NOTIFY checkingChanged)

public:
    LockManager(bool enabled, std::unique_ptr<Authenticator> authenticator, QObject* parent = nullptr);
    ~LockManager() override;

    bool locked() const { return m_locked; }
    // Whether the password check could be made on this computer when the lock was created.
    bool biometricsAvailable() const { return m_biometricsAvailable; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool isChecking() const { return m_checking; }

    // One attempt with the typed password; the outcome arrives later as lockedChanged or
    // lastErrorChanged. Ignored while unlocked, while an attempt runs, or for an empty password.
    // An attempt clears the last error as it starts, so every refusal is a new one.
    void authenticate(const QString& password);

signals:
    void lockedChanged(bool locked);
    void lastErrorChanged();
    void checkingChanged(bool checking);

private:
    void finish(const Status& status);
    void setLastError(const QString& text);
    void clearLastError();

    std::unique_ptr<Authenticator> m_authenticator;
    bool m_locked;
    bool m_biometricsAvailable;
    bool m_checking = false;
    std::optional<QString> m_lastError;
};

} // namespace kv
