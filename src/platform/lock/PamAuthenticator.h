#pragma once

#include "platform/lock/Authenticator.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QThreadPool;

namespace kv {

// Checks the password of the user running the application through PAM, with the service's auth
// and account stacks (a missing service file falls back to the system's "other" stack).
class PamAuthenticator : public Authenticator
{
public:
    struct Options
    {
        QString service = QStringLiteral("quorb");
        // Empty: the user the process runs as.
        QString user;
    };

    PamAuthenticator();
    explicit PamAuthenticator(Options options);
    // Waits for a check still running; its outcome goes nowhere unless its context lives on.
    ~PamAuthenticator() override;
    PamAuthenticator(const PamAuthenticator&) = delete;
    PamAuthenticator& operator=(const PamAuthenticator&) = delete;

    bool isAvailable() const override;
    void check(const QString& password, QObject* context, Callback done) override;

    // The blocking check the worker runs; never call it on the GUI thread. Scrubs `password`.
    static Status checkNow(const QString& service, const QString& user, QByteArray& password);

    // The name of the user the process runs as; empty when it cannot be found.
    static QString currentUserName();

private:
    Options m_options;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace kv
