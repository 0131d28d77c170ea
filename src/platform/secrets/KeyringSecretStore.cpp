#include "platform/secrets/KeyringSecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace kv {

namespace {

struct JobResult
{
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
    bool timedOut = false;
};

JobResult run(QKeychain::Job* job, int timeoutMs)
{
    JobResult result;
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        done = true;
        result.error = j->error();
        result.errorText = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            result.text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        result.timedOut = true;
        result.error = QKeychain::NoBackendAvailable;
        result.errorText = QStringLiteral("The keyring did not answer.");
        // The job deletes itself when it finally finishes; its signal no longer reaches `loop`.
    }
    return result;
}

bool unavailable(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError ||
           e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser;
}

Error keyringError(const JobResult& r)
{
    return Error{QStringLiteral("Keyring"), unavailable(r.error) ? KeyringSecretStore::kUnavailable : 2,
                 r.errorText.isEmpty() ? QStringLiteral("The keyring failed.") : r.errorText};
}

} // namespace

KeyringSecretStore::KeyringSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

Result<SecretMap> KeyringSecretStore::readAll(const QStringList& keys)
{
    SecretMap out;
    for (const QString& key : keys) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        job->setInsecureFallback(false); // never a plain-text settings file
        job->setKey(key);
        const JobResult r = run(job, m_timeoutMs);
        if (r.error == QKeychain::EntryNotFound)
            continue;
        if (r.error != QKeychain::NoError)
            return keyringError(r);
        if (!r.text.isEmpty())
            out.insert(key, r.text);
    }
    return out;
}

Status KeyringSecretStore::write(const QString& key, const QString& value)
{
    QKeychain::Job* job = nullptr;
    if (value.isEmpty()) {
        auto* del = new QKeychain::DeletePasswordJob(m_service);
        del->setKey(key);
        job = del;
    } else {
        auto* w = new QKeychain::WritePasswordJob(m_service);
        w->setKey(key);
        w->setTextData(value);
        job = w;
    }
    job->setInsecureFallback(false);
    const JobResult r = run(job, m_timeoutMs);
    if (r.error == QKeychain::NoError || (value.isEmpty() && r.error == QKeychain::EntryNotFound))
        return Done{};
    return keyringError(r);
}

KeyringWithFallbackSecretStore::KeyringWithFallbackSecretStore(std::shared_ptr<SecretStore> keyring,
                                                               QString fallbackPath)
    : m_keyring(std::move(keyring))
    , m_file(std::move(fallbackPath))
{
}

std::shared_ptr<SecretStore> KeyringWithFallbackSecretStore::forDataDirectory(const QString& dataDirectory)
{
    return std::make_shared<KeyringWithFallbackSecretStore>(
        std::make_shared<KeyringSecretStore>(), QDir(dataDirectory).filePath(QStringLiteral("secrets.json")));
}

Result<SecretMap> KeyringWithFallbackSecretStore::readAll(const QStringList& keys)
{
    auto fromFile = m_file.readAll(keys);
    if (!fromFile)
        return fromFile.error();
    SecretMap out = fromFile.value();
    if (!m_keyringDown) {
        auto fromKeyring = m_keyring->readAll(keys);
        if (fromKeyring) {
            for (auto it = fromKeyring.value().cbegin(); it != fromKeyring.value().cend(); ++it)
                out.insert(it.key(), it.value());
        } else if (fromKeyring.error().code == KeyringSecretStore::kUnavailable) {
            m_keyringDown = true;
        } else {
            return fromKeyring.error();
        }
    }
    return out;
}

Status KeyringWithFallbackSecretStore::write(const QString& key, const QString& value)
{
    if (!m_keyringDown) {
        Status written = m_keyring->write(key, value);
        if (written) {
            // A copy left in the file from a run without keyring would otherwise come back.
            auto inFile = m_file.readAll({key});
            if (inFile && inFile.value().contains(key))
                return m_file.write(key, QString());
            return Done{};
        }
        if (written.error().code != KeyringSecretStore::kUnavailable)
            return written;
        m_keyringDown = true;
    }
    return m_file.write(key, value);
}

} // namespace kv
