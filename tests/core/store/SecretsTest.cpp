#include "StoreTestSupport.h"
#include "core/store/SecretsService.h"
#include "core/store/SyncFolderService.h"

#include <QDirIterator>

using namespace kv;
using namespace kv::test;

namespace {

const SecretMap kSecrets{{"apiKey", "sk-ant-SECRET-1"},
                         {"openAIKey", "sk-openai-SECRET-2"},
                         {"googleKey", "AIza-SECRET-3"},
                         {"googleClientSecret", "client-SECRET-4"},
                         {"googleRefreshToken", "refresh-SECRET-5"},
                         {"googleAccessToken", "access-SECRET-6"}};

// Every file under `root` (except the fallback secret file) that contains any of the secrets.
QStringList filesLeakingSecrets(const QString& root)
{
    QStringList leaks;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/secrets.json")))
            continue;
        const QByteArray bytes = readFile(path);
        for (const QString& value : kSecrets) {
            if (bytes.contains(value.toUtf8()))
                leaks << path;
        }
    }
    return leaks;
}

} // namespace

using Secrets = StoreFixture;

TEST_F(Secrets, NeverReachTheDataFileBakBackupsOrSyncFolder)
{
    AppStore::Options o = options();
    o.secrets = std::make_shared<FileSecretStore>(dataDir() + QStringLiteral("/secrets.json"));
    {
        AppStore store(o);
        store.edit(DocumentChange::Settings, [](AppData& d) { applySecrets(d.settings, kSecrets); });
        ASSERT_TRUE(settle(store));
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("x"); });
        ASSERT_TRUE(settle(store));
        const QString folder = syncDir();
        bool done = false;
        QObject::connect(&store.syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
        store.syncFolder().setFolder(folder);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("y"); });
        ASSERT_TRUE(settle(store));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/data.json.bak")));
        EXPECT_EQ(store.secrets().aiKeys().anthropic, QStringLiteral("sk-ant-SECRET-1"));
    }
    EXPECT_EQ(filesLeakingSecrets(tmp.path()), QStringList());
    // The file keeps the keys, empty, so its form does not change.
    const QByteArray file = readFile(localFile());
    EXPECT_TRUE(file.contains("\"apiKey\" : \"\"")) << file.left(400).toStdString();
    EXPECT_EQ(modeOf(dataDir() + QStringLiteral("/secrets.json")), 0600);

    // A new run gets them back from the secret store.
    AppStore again(o);
    EXPECT_EQ(secretsOf(again.data().settings), kSecrets);
}

TEST_F(Secrets, AFileThatStillHoldsKeysIsMigrated)
{
    AppData legacy;
    applySecrets(legacy.settings, kSecrets);
    legacy.settings.userName = QStringLiteral("Old");
    const QByteArray bytes = DataFile::encode(legacy).value();
    writeFile(localFile(), bytes);
    writeFile(backups() + QStringLiteral("/data-2020-01-01.json"), bytes);

    auto store = makeStore();
    EXPECT_EQ(secretsOf(store->data().settings), kSecrets);
    EXPECT_EQ(secrets->values, kSecrets);
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(filesLeakingSecrets(tmp.path()), QStringList());
    EXPECT_EQ(decodeFile(localFile() + QStringLiteral(".bak")).settings.userName, QStringLiteral("Old"));
    EXPECT_EQ(decodeFile(backups() + QStringLiteral("/data-2020-01-01.json")).settings.userName, QStringLiteral("Old"));
}

TEST_F(Secrets, KeyringValueWinsOverAStaleOneInTheFile)
{
    AppData legacy;
    legacy.settings.apiKey = QStringLiteral("stale");
    writeFile(localFile(), DataFile::encode(legacy).value());
    secrets->values.insert(QStringLiteral("apiKey"), QStringLiteral("current"));
    auto store = makeStore();
    EXPECT_EQ(store->data().settings.apiKey, QStringLiteral("current"));
    EXPECT_EQ(secrets->values.value(QStringLiteral("apiKey")), QStringLiteral("current"));
}

TEST_F(Secrets, ClearingAKeyRemovesItFromTheStore)
{
    secrets->values.insert(QStringLiteral("openAIKey"), QStringLiteral("sk-1"));
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.openAIKey.clear(); });
    ASSERT_TRUE(settle(*store));
    EXPECT_FALSE(secrets->values.contains(QStringLiteral("openAIKey")));
}

TEST(FileSecretStore, RoundTripWithPrivateMode)
{
    QTemporaryDir dir;
    FileSecretStore store(dir.filePath(QStringLiteral("sub/secrets.json")));
    ASSERT_TRUE(store.write(QStringLiteral("apiKey"), QStringLiteral("v1")).ok());
    ASSERT_TRUE(store.write(QStringLiteral("googleKey"), QStringLiteral("v2")).ok());
    ASSERT_TRUE(store.write(QStringLiteral("googleKey"), QString()).ok());
    auto read = store.readAll(secretSettingKeys());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), (SecretMap{{"apiKey", "v1"}}));
    EXPECT_EQ(modeOf(store.path()), 0600);

    writeFile(store.path(), "not json");
    EXPECT_FALSE(store.readAll(secretSettingKeys()).ok());
    EXPECT_FALSE(store.write(QStringLiteral("apiKey"), QStringLiteral("v3")).ok()); // never silently replaced
}

namespace {

// A keyring and fallback file that both refuse to hold anything.
class RefusingSecretStore : public SecretStore
{
public:
    Result<SecretMap> readAll(const QStringList&) override { return SecretMap{}; }
    Status write(const QString&, const QString&) override
    {
        return Error{QStringLiteral("Secrets"), 1, QStringLiteral("The keyring is locked.")};
    }
};

} // namespace

TEST_F(Secrets, KeysTheSecretStoreRefusesStayInTheDataFile)
{
    AppData legacy;
    legacy.settings.apiKey = QStringLiteral("sk-ant-SECRET-1");
    writeFile(localFile(), DataFile::encode(legacy).value());

    AppStore::Options o = options();
    o.secrets = std::make_shared<RefusingSecretStore>();
    {
        AppStore store(o);
        EXPECT_TRUE(store.lastError().value_or(QString()).startsWith(QStringLiteral("Could not store the keys")));
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.openAIKey = QStringLiteral("sk-openai-SECRET-2"); });
        ASSERT_TRUE(settle(store));
    }
    // Nothing holds them but the data file: dropping them there would lose them for good.
    const AppData onDisk = decodeFile(localFile());
    EXPECT_EQ(onDisk.settings.apiKey, QStringLiteral("sk-ant-SECRET-1"));
    EXPECT_EQ(onDisk.settings.openAIKey, QStringLiteral("sk-openai-SECRET-2"));
    AppStore again(o);
    EXPECT_EQ(again.secrets().aiKeys().anthropic, QStringLiteral("sk-ant-SECRET-1"));
}
