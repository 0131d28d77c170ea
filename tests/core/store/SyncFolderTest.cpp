#include "FifoGuard.h"
#include "StoreTestSupport.h"
#include "core/store/SyncFolderService.h"

#include "core/model/Clock.h"
#include "core/store/DailyBackups.h"

#include <QLockFile>

using namespace kv;
using namespace kv::test;

using SyncFolder = StoreFixture;

namespace {

} // namespace

TEST_F(SyncFolder, EmptyOrBlankKeyMeansLocal)
{
    {
        UserDefaults(defaultsFile()).setSyncDir(QString());
    }
    auto store = makeStore();
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    EXPECT_EQ(store->saves().dataFilePath(), localFile());
}

TEST_F(SyncFolder, ConnectingAnEmptyFolderWritesTheDocumentThere)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ann"); });
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir();
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Syncing via Cloud. Point your other devices at the same folder."));
    EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder);
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).settings.userName, QStringLiteral("Ann"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json.bak")));

    ScopedClock clock(QDateTime(QDate(2030, 1, 2), QTime(3, 4), Qt::UTC));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Bo"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).settings.userName, QStringLiteral("Bo"));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json.bak")).settings.userName, QStringLiteral("Ann"));
    EXPECT_TRUE(QFile::exists(backups() + QStringLiteral("/data-2030-01-02.json")));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/backups")).exists());
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Ann")); // left as it was
}

TEST_F(SyncFolder, ConnectingAFolderWithDataAdoptsIt)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir(QStringLiteral("Shared"));
    AppData other;
    other.settings.userName = QStringLiteral("Other machine");
    writeFile(folder + QStringLiteral("/data.json"), DataFile::encode(other).value());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Connected to existing data in Shared."));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Other machine"));
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("USD")), 1.0);
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).fxRates.value(QStringLiteral("USD")), 1.0);
}

TEST_F(SyncFolder, RefusedConnectionsChangeNothing)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Mine"); });
    ASSERT_TRUE(settle(*store));

    const QString broken = syncDir(QStringLiteral("Broken"));
    writeFile(broken + QStringLiteral("/data.json"), "{\"transactions\": [");
    const QString partly = syncDir(QStringLiteral("Partly"));
    writeFile(partly + QStringLiteral("/data.json"), "{\"transactions\": 3}");
    const QString cases[] = {broken, partly, dataDir(), dataDir() + QStringLiteral("/../Kestrelvault"),
                             tmp.filePath(QStringLiteral("missing"))};
    for (const QString& folder : cases) {
        SCOPED_TRACE(folder.toStdString());
        store->setLastError(std::nullopt);
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
        ASSERT_TRUE(store->lastError().has_value());
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")))
            << store->lastError()->toStdString();
        EXPECT_FALSE(store->syncFolder().folder().has_value());
        EXPECT_FALSE(store->syncFolder().status().has_value());
        EXPECT_EQ(store->data().settings.userName, QStringLiteral("Mine"));
    }
    EXPECT_EQ(readFile(broken + QStringLiteral("/data.json")), QByteArray("{\"transactions\": ["));
}

// A data file that is not a regular file is refused at once; reading it would wait for a writer
// that never comes and freeze the program.
TEST_F(SyncFolder, AFifoAsTheDataFileIsRefusedWithoutWaiting)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Mine"); });
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir(QStringLiteral("Pipe"));
    FifoGuard fifo(folder + QStringLiteral("/data.json"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_FALSE(fifo.rescued());
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not set sync folder: “data.json” is not a regular file."));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    EXPECT_EQ(store->saves().dataFilePath(), localFile());
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Mine"));
}

TEST_F(SyncFolder, AFolderThatCannotBeWrittenIsNotConnected)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir(QStringLiteral("ReadOnly"));
    fileops::setWriteFaultForTesting([](const QString& target) -> std::optional<QString> {
        if (target.contains(QStringLiteral("/sync/ReadOnly/")))
            return QStringLiteral("Permission denied");
        return std::nullopt;
    });
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not set sync folder: Permission denied"));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    EXPECT_FALSE(store->syncFolder().status().has_value());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json")));
    EXPECT_EQ(store->saves().dataFilePath(), localFile());
}

TEST_F(SyncFolder, ReloadTextsAndAFailedReload)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()), QStringLiteral("Reloaded from local storage."));

    // Another program changed the file: a reload shows it.
    AppData changed = store->data();
    changed.settings.userName = QStringLiteral("From disk");
    fileops::writeAtomically(localFile(), DataFile::encode(changed).value());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("From disk"));

    const QString folder = syncDir();
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()), QStringLiteral("Reloaded from sync folder."));

    // An unreadable file: the document stays and the failure is said, not success.
    ASSERT_TRUE(settle(*store));
    store->syncFolder().setStatus(std::nullopt);
    writeFile(folder + QStringLiteral("/data.json"), "garbage");
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Reload failed: "))) << store->lastError()->toStdString();
    EXPECT_FALSE(store->syncFolder().status().has_value());
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("From disk"));
    // The next save keeps the garbage aside before replacing it.
    ASSERT_TRUE(settle(*store));
    const QStringList kept = QDir(folder).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(folder + QStringLiteral("/") + kept.first()), QByteArray("garbage"));
}

TEST_F(SyncFolder, DisconnectCopiesTheSyncedFileIntoPlace)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir();
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Synced"); });
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().disconnect(); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Sync disconnected — using local storage."));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    EXPECT_EQ(readFile(localFile()), readFile(folder + QStringLiteral("/data.json")));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Synced"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/data.json.bak")));
    EXPECT_EQ(modeOf(localFile()), 0600);
}

TEST_F(SyncFolder, DisconnectFromAVanishedFolderKeepsEverything)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Local"); });
    ASSERT_TRUE(settle(*store));
    const QByteArray local = readFile(localFile());
    const QString folder = syncDir(QStringLiteral("Offline"));
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(QDir(folder).removeRecursively());

    store->setLastError(std::nullopt);
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().disconnect(); }));
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not disconnect sync folder: ")))
        << store->lastError()->toStdString();
    EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder); // still connected
    EXPECT_EQ(readFile(localFile()), local);                             // the local file was never deleted
    EXPECT_FALSE(QDir(folder).exists());                                 // and the vanished folder was not recreated
}

TEST_F(SyncFolder, SavesIntoTheSyncFolderTakeTheLockOfTheLocalFolder)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir();
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    ASSERT_TRUE(settle(*store));

    // The lock stays on this machine: a lock file in the sync folder would travel to other devices.
    QLockFile other(dataDir() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(other.tryLock(0));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Waited"); });
    spin(150);
    EXPECT_TRUE(store->saves().isSaving());
    other.unlock();
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).settings.userName, QStringLiteral("Waited"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json.lock")));
}
