#include "platform/secrets/KeyringSecretStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

TEST(KeyringSecretStore, AnswersOrReportsUnavailableWithinItsTimeLimit)
{
    KeyringSecretStore keyring(QStringLiteral("com.local.kestrelvault.test"), 3000);
    QElapsedTimer t;
    t.start();
    auto read = keyring.readAll({QStringLiteral("apiKey")});
    if (!read.ok()) {
        EXPECT_EQ(read.error().code, KeyringSecretStore::kUnavailable) << read.error().description().toStdString();
    }
    EXPECT_LT(t.elapsed(), 20000); // never hangs the caller
}
