#include "gui/shell/LockManager.h"

namespace kv {

LockManager::LockManager(bool enabled, std::unique_ptr<Authenticator> authenticator, QObject* parent)
    : QObject(parent)
    , m_authenticator(std::move(authenticator))
    , m_locked(enabled)
    , m_biometricsAvailable(m_authenticator && m_authenticator->isAvailable())
{
    // Without a way to check, the lock stays shut and says why, rather than opening silently.
    if (m_locked && !m_biometricsAvailable)
        setLastError(QStringLiteral("The password cannot be checked on this computer."));
}

LockManager::~LockManager() = default;

void LockManager::authenticate(const QString& password)
{
    if (!m_locked || m_checking || password.isEmpty())
        return;
    // Each try gets an answer of its own: the error of the last one goes as this one starts, so a
    // refusal that says the same again is news (the lock screen reads it out) rather than a line
    // left as it was, which told a screen reader's user nothing about this try.
    clearLastError();
    if (!m_biometricsAvailable) {
        setLastError(QStringLiteral("The password cannot be checked on this computer."));
        return;
    }
    m_checking = true;
    emit checkingChanged(true);
    // `this` is the context: an answer that arrives after the lock is gone is dropped.
    m_authenticator->check(password, this, [this](const Status& status) { finish(status); });
}

void LockManager::finish(const Status& status)
{
    m_checking = false;
    emit checkingChanged(false);
    if (status.ok()) {
        if (m_locked) {
            m_locked = false;
            emit lockedChanged(false);
        }
        return;
    }
    const QString text = status.error().description();
    setLastError(text.isEmpty() ? QStringLiteral("The password could not be checked.") : text);
}

void LockManager::clearLastError()
{
    if (!m_lastError)
        return;
    m_lastError.reset();
    emit lastErrorChanged();
}

void LockManager::setLastError(const QString& text)
{
    if (m_lastError == text)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

} // namespace kv
