#include "platform/secrets/KeyringSecretStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv;

namespace {

// A keyring double: answers from memory, or as a system without any keyring service.
class FakeKeyring : public SecretStore
{
public:
    explicit FakeKeyring(bool available)
        : m_available(available)
    {
    }
    Result<SecretMap> readAll(const QStringList& keys) override
    {
        if (!m_available)
            return down();
        return memory.readAll(keys);
    }
    Status write(const QString& key, const QString& value) override
    {
        if (!m_available)
            return down();
        return memory.write(key, value);
    }
    MemorySecretStore memory;

private:
    static Error down()
    {
        return Error{QStringLiteral("Keyring"), KeyringSecretStore::kUnavailable, QStringLiteral("No keyring")};
    }
    bool m_available;
};

int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

TEST(KeyringWithFallback, WithoutKeyringSecretsGoToAPrivateFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets.json"));
    auto keyring = std::make_shared<FakeKeyring>(false);
    KeyringWithFallbackSecretStore store(keyring, file);
    ASSERT_TRUE(store.write(QStringLiteral("apiKey"), QStringLiteral("sk-1")).ok());
    EXPECT_TRUE(store.usingFallback());
    EXPECT_EQ(modeOf(file), 0600);
    auto read = store.readAll(secretSettingKeys());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().value(QStringLiteral("apiKey")), QStringLiteral("sk-1"));
}

TEST(KeyringWithFallback, WithKeyringNothingStaysInTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets.json"));
    FileSecretStore(file).write(QStringLiteral("apiKey"), QStringLiteral("from an earlier run"));
    auto keyring = std::make_shared<FakeKeyring>(true);
    KeyringWithFallbackSecretStore store(keyring, file);
    // The earlier run's entry is still found...
    EXPECT_EQ(store.readAll(secretSettingKeys()).value().value(QStringLiteral("apiKey")),
              QStringLiteral("from an earlier run"));
    // ...and moves into the keyring on the next write, leaving the file.
    ASSERT_TRUE(store.write(QStringLiteral("apiKey"), QStringLiteral("sk-2")).ok());
    EXPECT_FALSE(store.usingFallback());
    EXPECT_EQ(keyring->memory.values.value(QStringLiteral("apiKey")), QStringLiteral("sk-2"));
    EXPECT_TRUE(FileSecretStore(file).readAll(secretSettingKeys()).value().isEmpty());
}

// The caller waits for the keyring at most its time limit: a keyring that answers in time gives its
// answer, one that does not is reported unavailable, and the call returns either way, also with a
// limit of a millisecond.
TEST(KeyringSecretStore, AnswersOrReportsUnavailableWithinItsTimeLimit)
{
    for (const int limitMs : {3000, 1}) {
        SCOPED_TRACE(limitMs);
        KeyringSecretStore keyring(QStringLiteral("com.local.kestrelvault.test"), limitMs);
        auto read = keyring.readAll({QStringLiteral("apiKey")});
        if (!read.ok()) {
            EXPECT_EQ(read.error().code, KeyringSecretStore::kUnavailable) << read.error().description().toStdString();
        }
    }
}

// The store is read while the document loads (a worker thread) and written from the window (the
// GUI thread), and a job that misses its time limit answers later; none of that may crash.
TEST(KeyringSecretStore, ManyThreadsAndLateAnswersAreSafe)
{
    KeyringSecretStore hurried(QStringLiteral("com.local.kestrelvault.test"), 1);
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (int i = 0; i < 24; ++i) {
        pool.start([&hurried, i] {
            hurried.readAll({QStringLiteral("apiKey"), QStringLiteral("openAIKey")});
            hurried.write(QStringLiteral("unused%1").arg(i), QString());
        });
    }
    for (int i = 0; i < 8; ++i)
        hurried.readAll({QStringLiteral("apiKey")});
    pool.waitForDone();

    // Every job goes to one keyring thread in the order asked: this one is answered after all the
    // late ones, or reported unavailable at its limit while they still run.
    KeyringSecretStore patient(QStringLiteral("com.local.kestrelvault.test"), 3000);
    auto read = patient.readAll({QStringLiteral("apiKey")});
    if (!read.ok()) {
        EXPECT_EQ(read.error().code, KeyringSecretStore::kUnavailable) << read.error().description().toStdString();
    }
}
