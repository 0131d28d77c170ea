#include "platform/secrets/KeyringSecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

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

// QtKeychain keeps one job queue for the whole process, living in the thread that first used it,
// and its backends answer through that thread's event loop. So every job runs on one thread of
// ours that lives as long as the application, whichever thread asks: the document is read on a
// worker while keys are written from the window. A job that misses its time limit answers later
// on that thread, into an answer nobody waits for any more.
class KeyringThread
{
public:
    static QObject* home()
    {
        const std::lock_guard lock(s_mutex);
        if (!s_home) {
            s_thread = new QThread;
            s_thread->setObjectName(QStringLiteral("keyring"));
            s_home = new QObject;
            s_home->moveToThread(s_thread);
            s_thread->start();
            if (!s_stopRegistered) {
                qAddPostRoutine(&KeyringThread::stop);
                s_stopRegistered = true;
            }
        }
        return s_home;
    }

private:
    // With the application gone, the thread stops; a keyring that hangs even then keeps it.
    static void stop()
    {
        const std::lock_guard lock(s_mutex);
        if (!s_thread)
            return;
        s_thread->quit();
        if (s_thread->wait(2000)) {
            delete s_home;
            delete s_thread;
        }
        s_home = nullptr;
        s_thread = nullptr;
        s_stopRegistered = false;
    }

    static inline std::mutex s_mutex;
    static inline QThread* s_thread = nullptr;
    static inline QObject* s_home = nullptr;
    static inline bool s_stopRegistered = false;
};

struct Answer
{
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false; // the keyring thread has gone past the job's start (told only when asked for)
    bool done = false;
    JobResult result;
};

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int timeoutMs)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Hands the job to the keyring thread; its answer comes into the Answer returned. With
// `tellStarted`, the Answer also notes when the keyring thread has gone past the job's start:
// QtKeychain starts a job from an event it queues, and the event queued here behind that one runs
// once the job is under way (the first job of the process has chosen the backend by then).
std::shared_ptr<Answer> post(std::function<QKeychain::Job*()> makeJob, bool tellStarted = false)
{
    auto answer = std::make_shared<Answer>();
    QObject* home = KeyringThread::home();
    QMetaObject::invokeMethod(
        home,
        [home, answer, tellStarted, makeJob = std::move(makeJob)] {
            QKeychain::Job* job = makeJob();
            job->setInsecureFallback(false); // never a plain-text settings file
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* j) {
                JobResult r;
                r.error = j->error();
                r.errorText = j->errorString();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                    r.text = read->textData();
                const std::lock_guard lock(answer->mutex);
                answer->result = std::move(r);
                answer->done = true;
                answer->ready.notify_all();
            });
            job->start();
            if (tellStarted) {
                QMetaObject::invokeMethod(
                    home,
                    [answer] {
                        const std::lock_guard lock(answer->mutex);
                        answer->started = true;
                        answer->ready.notify_all();
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
    return answer;
}

// The job's answer, or "unavailable" once the deadline has passed without one.
JobResult await(Answer& answer, Deadline deadline)
{
    std::unique_lock lock(answer.mutex);
    if (answer.ready.wait_until(lock, deadline, [&] { return answer.done; }))
        return answer.result;
    JobResult timedOut;
    timedOut.timedOut = true;
    timedOut.error = QKeychain::NoBackendAvailable;
    timedOut.errorText = QStringLiteral("The keyring did not answer.");
    return timedOut;
}

JobResult run(std::function<QKeychain::Job*()> makeJob, int timeoutMs)
{
    const Deadline deadline = deadlineIn(timeoutMs);
    return await(*post(std::move(makeJob)), deadline);
}

std::function<QKeychain::Job*()> readJob(const QString& service, const QString& key)
{
    return [service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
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

struct KeyringSecretStore::EarlyRead
{
    QString key;
    std::shared_ptr<Answer> answer;
    Deadline deadline;
};

KeyringSecretStore::KeyringSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

void KeyringSecretStore::startReading(const QString& key)
{
    const Deadline deadline = deadlineIn(m_timeoutMs);
    auto early = std::make_shared<EarlyRead>(EarlyRead{key, post(readJob(m_service, key), true), deadline});
    {
        const std::lock_guard lock(m_earlyMutex);
        m_early = early;
    }
    // A keyring thread held up longer is the time limit's case: the read is still taken by readAll.
    Answer& answer = *early->answer;
    std::unique_lock lock(answer.mutex);
    answer.ready.wait_until(lock, deadline, [&] { return answer.started || answer.done; });
}

Result<SecretMap> KeyringSecretStore::readAll(const QStringList& keys)
{
    SecretMap out;
    for (const QString& key : keys) {
        std::shared_ptr<EarlyRead> early;
        {
            const std::lock_guard lock(m_earlyMutex);
            if (m_early && m_early->key == key)
                early = std::exchange(m_early, nullptr);
        }
        const JobResult r = early ? await(*early->answer, early->deadline) : run(readJob(m_service, key), m_timeoutMs);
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
    {
        // The early read's answer may be from before this write.
        const std::lock_guard lock(m_earlyMutex);
        if (m_early && m_early->key == key)
            m_early.reset();
    }
    const JobResult r = run(
        [service = m_service, key, value]() -> QKeychain::Job* {
            if (value.isEmpty()) {
                auto* del = new QKeychain::DeletePasswordJob(service);
                del->setKey(key);
                return del;
            }
            auto* w = new QKeychain::WritePasswordJob(service);
            w->setKey(key);
            w->setTextData(value);
            return w;
        },
        m_timeoutMs);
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
    // The start-up's read of the keys begins here, before the window is built, and the document's
    // load takes its answer: QtKeychain's choice of backend, made on its first job with a blocking
    // D-Bus call, is then over before the GUI thread's own blocking D-Bus calls (the tray, the
    // accessibility bridge, the menu bar), which Qt cannot run at the same time as it (see
    // KeyringSecretStore::startReading). The key read first is the one the load reads first.
    auto keyring = std::make_shared<KeyringSecretStore>();
    keyring->startReading(secretSettingKeys().first());
    return std::make_shared<KeyringWithFallbackSecretStore>(
        keyring, QDir(dataDirectory).filePath(QStringLiteral("secrets.json")));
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
