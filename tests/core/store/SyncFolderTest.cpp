/*
 * Drives the store's sync folder service through connecting, reloading and disconnecting on real
 * temporary folders. Each operation is started inside runSync, and its outcome is read once that
 * returns true. settle must return true before saved files are read back. The tests check the
 * status text, the lastError prefix and the path saves go to. They also check that a refused or
 * failed operation leaves the folder setting, the document and the files on disk as they were.
 * Test hooks for file writes and for the worker-side read inject permission faults, blocking and
 * out-of-memory failures.
 */
#include "CountedPauses.h"
#include "FifoGuard.h"
#include "StoreTestSupport.h"

#include "core/store/SyncFolderService.h"

#include "core/model/Clock.h"
#include "core/store/DailyBackups.h"
#include "core/store/DataFileLock.h"

#include <QLockFile>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

using SyncFolder = StoreFixture;

namespace {

} // namespace

TEST_F(SyncFolder, EmptyOrBlankKeyMeansLocal)
{
    {
        // The inner scope ends this UserDefaults object before makeStore reads the same defaults
        // file.
        UserDefaults(defaultsFile()).setSyncDir(QString());
    }
    auto store = makeStore();
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    // With no folder set, saves go to the local data file.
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
    // The first write into an empty folder has no earlier file there, so no .bak is made.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json.bak")));

    // Pins the clock to 2 January 2030, so the day's backup must be named data-2030-01-02.json.
    ScopedClock clock(QDateTime(QDate(2030, 1, 2), QTime(3, 4), Qt::UTC));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Bo"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).settings.userName, QStringLiteral("Bo"));
    // The second save into the folder keeps the previous content, "Ann", as data.json.bak beside
    // the new file.
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json.bak")).settings.userName, QStringLiteral("Ann"));
    EXPECT_TRUE(QFile::exists(backups() + QStringLiteral("/data-2030-01-02.json")));
    // Daily backups stay in the local backups folder and never go into the sync folder.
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
    // Simulates another device: a valid document already sits in the chosen folder before
    // connecting.
    writeFile(folder + QStringLiteral("/data.json"), DataFile::encode(other).value());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Connected to existing data in Shared."));
    // The folder's document replaces the one in memory rather than being overwritten by it.
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Other machine"));
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("USD")), 1.0);
    ASSERT_TRUE(settle(*store));
    // The USD rate of 1.0 held by the adopted document is written back to the folder's file by the
    // next save.
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).fxRates.value(QStringLiteral("USD")), 1.0);
}

TEST_F(SyncFolder, RefusedConnectionsChangeNothing)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Mine"); });
    ASSERT_TRUE(settle(*store));

    // Truncated JSON, which cannot be parsed at all.
    const QString broken = syncDir(QStringLiteral("Broken"));
    writeFile(broken + QStringLiteral("/data.json"), "{\"transactions\": [");
    const QString partly = syncDir(QStringLiteral("Partly"));
    // Parses, but transactions has the wrong type.
    writeFile(partly + QStringLiteral("/data.json"), "{\"transactions\": 3}");
    // Cases are: the broken and partly broken files, the local data folder itself, a path into it
    // written through "..", and a folder that does not exist.
    const QString cases[] = {broken, partly, dataDir(), dataDir() + QStringLiteral("/../Kestrelvault"),
                             tmp.filePath(QStringLiteral("missing"))};
    for (const QString& folder : cases) {
        SCOPED_TRACE(folder.toStdString());
        // Cleared for each case, so the error checked is the one this case set.
        store->setLastError(std::nullopt);
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
        ASSERT_TRUE(store->lastError().has_value());
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")))
            << store->lastError()->toStdString();
        EXPECT_FALSE(store->syncFolder().folder().has_value());
        EXPECT_FALSE(store->syncFolder().status().has_value());
        EXPECT_EQ(store->data().settings.userName, QStringLiteral("Mine"));
    }
    // A refused folder's file is left byte for byte as it was.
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
    // Places a named pipe where the data file would be, so a plain read of it would block.
    FifoGuard fifo(folder + QStringLiteral("/data.json"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_FALSE(fifo.rescued());
    // The refusal names the file and says why, rather than reporting a parse error.
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not set sync folder: “data.json” is not a regular file."));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    // Saves still go to the local file.
    EXPECT_EQ(store->saves().dataFilePath(), localFile());
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Mine"));
}

TEST_F(SyncFolder, AFolderThatCannotBeWrittenIsNotConnected)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir(QStringLiteral("ReadOnly"));
    // Any write whose target lies under the ReadOnly sync folder fails with "Permission denied",
    // which stands for a folder that cannot be written.
    fileops::setWriteFaultForTesting([](const QString& target) -> std::optional<QString> {
        if (target.contains(QStringLiteral("/sync/ReadOnly/")))
            return QStringLiteral("Permission denied");
        return std::nullopt;
    });
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not set sync folder: Permission denied"));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    EXPECT_FALSE(store->syncFolder().status().has_value());
    // Nothing, not even the document, is left in the folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json")));
    EXPECT_EQ(store->saves().dataFilePath(), localFile());
}

// A folder holding data it cannot write was connected without a word, and then every save failed
// while the document lived only in memory. It is refused, so the changes go on being saved where
// they were.
TEST_F(SyncFolder, AFolderWithDataThatCannotBeWrittenIsNotConnected)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Mine"); });
    ASSERT_TRUE(settle(*store));
    AppData other;
    other.settings.userName = QStringLiteral("Other machine");
    const QByteArray theirs = DataFile::encode(other).value();

    // lock makes the folder or its file unwritable before connecting; unlock restores it
    // afterwards; expected is the exact lastError text.
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> lock;
        std::function<void(const QString& folder)> unlock;
        QString expected;
    };
    // Returns a setter that changes only data.json's mode inside the given folder.
    const auto chmodFile = [](int mode) {
        return [mode](const QString& folder) {
            ::chmod(QFile::encodeName(folder + QStringLiteral("/data.json")).constData(), mode_t(mode));
        };
    };
    // 0444 takes away write for everyone, and 0644 gives the owner write back.
    QList<Case> cases{
        {"ReadOnlyFile", chmodFile(0444), chmodFile(0644),
         QStringLiteral("Could not set sync folder: The data file in “ReadOnlyFile” is read-only, so no change could "
                        "be saved to it. Make it writable, then choose the folder again.")},
        // A read-only share or mount refuses every new file; root, which may write any folder, meets
        // one there as well, so the refusal is simulated for it.
        {"ReadOnlyShare",
         [](const QString&) {
             fileops::setWriteFaultForTesting([](const QString& target) -> std::optional<QString> {
                 if (target.contains(QStringLiteral("/sync/ReadOnlyShare/")))
                     return QStringLiteral("Read-only file system");
                 return std::nullopt;
             });
         },
         [](const QString&) { fileops::setWriteFaultForTesting({}); },
         QStringLiteral("Could not set sync folder: The folder “ReadOnlyShare” cannot be written (Read-only file "
                        "system), so no change could be saved to it.")},
    };
    // chmod 0555 on a folder does not stop root from writing, so this case runs only for other
    // users.
    if (::geteuid() != 0) {
        const auto chmodFolder = [](int mode) {
            return [mode](const QString& folder) { ::chmod(QFile::encodeName(folder).constData(), mode_t(mode)); };
        };
        cases.append({"ReadOnlyFolder", chmodFolder(0555), chmodFolder(0755),
                      QStringLiteral("Could not set sync folder: The folder “ReadOnlyFolder” cannot be written "
                                     "(Permission denied), so no change could be saved to it.")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = syncDir(QString::fromLatin1(c.name));
        writeFile(folder + QStringLiteral("/data.json"), theirs);
        // The folder is locked after their file is written, so the file itself holds the other
        // machine's document.
        c.lock(folder);
        store->setLastError(std::nullopt);
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
        // Modes are restored as soon as the operation ends, before the results are checked.
        c.unlock(folder);
        EXPECT_EQ(store->lastError().value_or(QString()).toStdString(), c.expected.toStdString());
        EXPECT_FALSE(store->syncFolder().folder().has_value());
        EXPECT_FALSE(store->syncFolder().status().has_value());
        EXPECT_EQ(store->saves().dataFilePath(), localFile());
        EXPECT_EQ(store->data().settings.userName, QStringLiteral("Mine"));
        // Their file is untouched byte for byte, and the store keeps its own document, "Mine".
        EXPECT_EQ(readFile(folder + QStringLiteral("/data.json")), theirs);
        // Only data.json remains, so any file made to test writing was removed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.json")});
    }
    // Changes are still saved where they were.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Still mine"); });
    ASSERT_TRUE(settle(*store));
    // After the refusals, saves still go to the local file.
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Still mine"));

    // A writable folder with data is connected as before, and no probe file stays behind.
    const QString shared = syncDir(QStringLiteral("Writable"));
    writeFile(shared + QStringLiteral("/data.json"), theirs);
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(shared); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Connected to existing data in Writable."));
    // Each file left in the folder must not be a temporary copy, as judged by temporaryCopyTarget.
    for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(fileops::temporaryCopyTarget(name).has_value()) << name.toStdString();
}

// The file is read off the GUI thread, so the user can edit meanwhile: such an edit is saved first,
// merged with what another program wrote, and the reload shows both.
TEST_F(SyncFolder, AnEditMadeWhileTheFileIsReadSurvivesTheReload)
{
    auto store = makeStore();
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions = {makeTx(QStringLiteral("Mine"), QDateTime::currentDateTimeUtc())}; });
    ASSERT_TRUE(settle(*store));
    AppData changed = store->data();
    changed.settings.userName = QStringLiteral("From disk");
    // Another program's change, written straight to the local file behind the store's back.
    fileops::writeAtomically(localFile(), DataFile::encode(changed).value());

    QSemaphore held;
    std::atomic<bool> reached{false};
    // The first read to reach the probe marks reached and blocks, since the semaphore starts with
    // no permits. exchange returns true for any later read, which passes straight through.
    SyncFolderService::setReadProbeForTesting([&] {
        if (!reached.exchange(true))
            held.acquire();
    });
    bool finished = false;
    QObject::connect(&store->syncFolder(), &SyncFolderService::operationFinished, [&] { finished = true; });
    store->syncFolder().reloadFromDisk();
    // Waits until the worker is inside the read, so the edit below lands while the file is being
    // read.
    ASSERT_TRUE(waitUntil([&] { return reached.load(); }));
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions.first().note = QStringLiteral("typed"); });
    // Lets the blocked read go on.
    held.release();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The probe is static, so it is cleared before other tests read.
    SyncFolderService::setReadProbeForTesting({});

    EXPECT_EQ(store->data().settings.userName, QStringLiteral("From disk"));
    ASSERT_EQ(store->data().transactions.size(), 1);
    // The reload holds both the name from disk and the note typed during the read.
    EXPECT_EQ(store->data().transactions.first().note, QStringLiteral("typed"));
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile()).transactions.first().note, QStringLiteral("typed"));
}

TEST_F(SyncFolder, ReloadTextsAndAFailedReload)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    // Nothing changed on disk, and no folder is set, so the reload names local storage.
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
    // Once connected, a reload names the sync folder instead.
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()), QStringLiteral("Reloaded from sync folder."));

    // An unreadable file: the document stays and the failure is said, not success.
    ASSERT_TRUE(settle(*store));
    // Status is cleared first, so the check below proves the failed reload set none.
    store->syncFolder().setStatus(std::nullopt);
    writeFile(folder + QStringLiteral("/data.json"), "garbage");
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Reload failed: "))) << store->lastError()->toStdString();
    EXPECT_FALSE(store->syncFolder().status().has_value());
    // The failed reload keeps the document in memory.
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("From disk"));
    // The next save keeps the garbage aside before replacing it.
    ASSERT_TRUE(settle(*store));
    // Exactly one copy of the unreadable file, named data.json.unreadable- plus a suffix, is kept
    // beside the new data.json.
    const QStringList kept = QDir(folder).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(folder + QStringLiteral("/") + kept.first()), QByteArray("garbage"));
}

// A read that fails on its worker (memory runs out on a large data file) ends the operation with a
// message, never with the folder left busy and nothing said; nothing moves.
TEST_F(SyncFolder, AReadThatFailsOnItsWorkerEndsTheOperationWithAMessage)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString shared = syncDir();
    // The folder holds a valid document, so only the thrown bad_alloc can make the read fail.
    writeFile(shared + QStringLiteral("/data.json"), DataFile::encode(store->data()).value());
    // Every worker-side read now throws, as when memory runs out on a large file.
    SyncFolderService::setReadProbeForTesting([] { throw std::bad_alloc(); });
    // Both operations that read the file on a worker are tried, each with the message it must
    // give.
    const struct
    {
        const char* name;
        std::function<void()> start;
        const char* said;
    } ways[] = {
        {"connecting", [&] { store->syncFolder().setFolder(shared); },
         "Could not set sync folder: There was not enough memory to finish it."},
        {"reloading", [&] { store->syncFolder().reloadFromDisk(); },
         "Reload failed: There was not enough memory to finish it."},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        store->setLastError(std::nullopt);
        // runSync returning false means the operation never signalled its end.
        const bool ended = runSync(*store, way.start);
        EXPECT_TRUE(ended) << "the operation never ended";
        // The service must not stay marked busy after the failure.
        EXPECT_FALSE(store->syncFolder().busy());
        EXPECT_EQ(store->lastError().value_or(QString()), QString::fromUtf8(way.said));
        // Neither way leaves a folder connected.
        EXPECT_FALSE(store->syncFolder().folder().has_value());
    }
    SyncFolderService::setReadProbeForTesting({});
}

TEST_F(SyncFolder, DisconnectCopiesTheSyncedFileIntoPlace)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QString folder = syncDir();
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Synced"); });
    // The edit made while connected is saved before or during the disconnect, since the local copy
    // below holds it.
    ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().disconnect(); }));
    EXPECT_EQ(store->syncFolder().status().value_or(QString()),
              QStringLiteral("Sync disconnected — using local storage."));
    EXPECT_FALSE(store->syncFolder().folder().has_value());
    // The local file becomes the same bytes as the folder's file.
    EXPECT_EQ(readFile(localFile()), readFile(folder + QStringLiteral("/data.json")));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Synced"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/data.json.bak")));
    // The copied local file ends with mode 0600, owner read and write only.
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
    // The folder vanishes while still connected, as an unmounted or deleted share would.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    store->setLastError(std::nullopt);
    // Disconnecting has no file to copy back, so it must fail and keep everything.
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
    // The test holds the local folder's lock itself, taking it without waiting.
    ASSERT_TRUE(other.tryLock(0));
    // Counts the times DataFileLock looks for the lock, so the wait can be observed.
    const CountedPauses<DataFileLock> pauses;
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Waited"); });
    // The save finds the lock of the local folder taken and keeps looking.
    ASSERT_TRUE(waitUntil([&] { return pauses.looks() >= 3; }));
    EXPECT_TRUE(store->saves().isSaving());
    // Releasing the lock lets the waiting save finish.
    other.unlock();
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(folder + QStringLiteral("/data.json")).settings.userName, QStringLiteral("Waited"));
    // No lock file was made in the sync folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.json.lock")));
}

// A local data folder on a read-only file system opens read-only. Connecting a sync folder, or
// leaving one, then fails on the data file's lock, which lives in the local data folder: the line
// names that folder and the system's own reason, where QLockFile said "permission denied" of a
// folder the user did not choose.
TEST_F(SyncFolder, ALocalFolderThatCannotBeWrittenIsNamedWithItsReason)
{
    // Root can mount, so it gets a real read-only tmpfs here; other users get a folder with write
    // removed by chmod.
    const QString readOnly = tmp.filePath(QStringLiteral("medium"));
    QDir().mkpath(readOnly);
    const QString local = readOnly + QStringLiteral("/Kestrelvault");
    const bool root = ::geteuid() == 0;
    // Without a mount no read-only file system can be had, so the test is skipped rather than
    // failed.
    if (root && ::mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", 0, "size=4m,mode=0755") != 0)
        GTEST_SKIP() << "no read-only file system can be made here: " << std::strerror(errno);
    // On any exit, root detaches the mount lazily; other users restore mode 0700 on the data
    // folder.
    const auto unmount = qScopeGuard([&] {
        if (root)
            ::umount2(QFile::encodeName(readOnly).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(local).constData(), 0700);
    });
    AppData mine;
    mine.settings.userName = QStringLiteral("On the medium");
    // The document is written while the medium is still writable.
    writeFile(local + QStringLiteral("/data.json"), DataFile::encode(mine).value());
    // Remounting read-only makes writes fail with EROFS, whose text is the root reason below.
    if (root)
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(readOnly).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                  0)
            << std::strerror(errno);
    else
        ASSERT_EQ(::chmod(QFile::encodeName(local).constData(), 0500), 0);
    // Each setup yields its own system reason, which the message must carry.
    const QString reason = root ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied");
    // The expected text names the local folder and its reason, not the sync folder.
    const QString said = QStringLiteral("The local data folder “%1” cannot be written (%2), so the data file could "
                                        "not be locked for writing.")
                             .arg(local, reason);

    // One route starts local and connects an empty folder; the other starts synced and
    // disconnects.
    const struct
    {
        const char* name;
        bool startsSynced;
        QString expected;
    } routes[] = {
        {"connect an empty folder", false, QStringLiteral("Could not set sync folder: ") + said},
        {"disconnect", true, QStringLiteral("Could not disconnect sync folder: ") + said},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        // Spaces become hyphens, so each route gets its own folder name.
        const QString folder = syncDir(QString::fromLatin1(route.name).replace(u' ', u'-'));
        // The synced route needs a valid document in the folder for the store to start connected.
        if (route.startsSynced)
            writeFile(folder + QStringLiteral("/data.json"), DataFile::encode(AppData()).value());
        // The defaults file decides whether the new store starts synced.
        UserDefaults(defaultsFile()).setSyncDir(route.startsSynced ? folder : QString());
        AppStore::Options o = options();
        // Points the store at the read-only local folder.
        o.locations = StoreLocations{local, defaultsFile()};
        auto store = std::make_unique<AppStore>(o);
        // The store must have opened without owning the data file; otherwise the setup failed to
        // make the folder read-only.
        ASSERT_FALSE(store->saves().ownsInstance()) << "the folder was writable after all";
        store->setLastError(std::nullopt);
        ASSERT_TRUE(runSync(*store, [&] {
            if (route.startsSynced)
                store->syncFolder().disconnect();
            else
                store->syncFolder().setFolder(folder);
        }));
        EXPECT_EQ(store->lastError().value_or(QString()).toStdString(), route.expected.toStdString());
        // A failed connect leaves the store local, and a failed disconnect leaves it synced.
        EXPECT_EQ(store->syncFolder().folder().has_value(), route.startsSynced);
        // The document on the read-only medium is still the one written before.
        EXPECT_EQ(decodeFile(local + QStringLiteral("/data.json")).settings.userName, QStringLiteral("On the medium"));
    }
}
