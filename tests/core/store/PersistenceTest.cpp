/*
 * Tests how the store keeps its data file on disk. A first launch goes through the real per-user
 * paths with owner-only modes, and a burst of edits produces a single save. A .bak holds the
 * previous save, a dated copy keeps each day's first save, and old dated copies are pruned to
 * fourteen. Failed writes, an unwritable folder, a non-finite number and an undecodable or partly
 * faulty file at start all leave earlier files whole, and unreadable bytes are kept aside. A
 * second store on the same folder never writes, and a save waits while another program holds the
 * shared lock file.
 */
#include "CountedPauses.h"
#include "StoreTestSupport.h"

#include "core/model/Clock.h"
#include "core/store/DailyBackups.h"
#include "core/store/DataFileLock.h"

#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// A folder the store cannot write into, also when the tests run as root.
QString unwritableFolder(const QTemporaryDir& tmp)
{
    // Mode 0500 lets the owner read and enter the folder but not create files in it. The probe
    // shows whether that mode is enforced; when it is not, as for root, the probe is removed and
    // /sys is returned instead.
    QString dir = tmp.filePath(QStringLiteral("readonly"));
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0500);
    QFile probe(dir + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return dir;
    probe.remove();
    return QStringLiteral("/sys"); // root ignores modes; sysfs refuses new files
}

} // namespace

// The temporary home is set through the XDG variables and QStandardPaths test mode is switched
// off, so the store resolves its paths exactly as the application would.
TEST(StoreDefaults, FirstLaunchThroughTheRealDefaultPaths)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QStandardPaths::setTestModeEnabled(false);

    AppStore::Options options;
    options.secrets = std::make_shared<MemorySecretStore>();
    options.saveDelayMs = 400; // the application's own delay
    AppStore store(options);

    const QString dataDir = home.filePath(QStringLiteral("share/Kestrelvault"));
    EXPECT_EQ(store.locations().dataDirectory, dataDir);
    EXPECT_EQ(store.saves().dataFilePath(), dataDir + QStringLiteral("/data.json"));
    EXPECT_EQ(store.data().fxRates.value(QStringLiteral("USD")), 1.0);
    EXPECT_TRUE(store.saves().ownsInstance());

    // The store saves once on start with no edit at all. The test waits until that file exists and
    // no save is running.
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(dataDir + QStringLiteral("/data.json")) && !store.saves().isSaving(); }));
    ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving(); }));
    // There is no .bak after the first save, since no earlier file existed to keep.
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/data.json.bak")));
    // The day's copy is named from Clock::today() and holds the same bytes as data.json.
    const QString today = dataDir + QStringLiteral("/backups/") + backups::dailyCopyName(Clock::today());
    EXPECT_TRUE(QFile::exists(today));
    EXPECT_EQ(readFile(today), readFile(dataDir + QStringLiteral("/data.json")));
    EXPECT_EQ(decodeFile(dataDir + QStringLiteral("/data.json")).fxRates.value(QStringLiteral("USD")), 1.0);
    // Folders must be 0700 and files 0600, readable by the owner only.
    EXPECT_EQ(modeOf(dataDir), 0700);
    EXPECT_EQ(modeOf(dataDir + QStringLiteral("/backups")), 0700);
    EXPECT_EQ(modeOf(dataDir + QStringLiteral("/data.json")), 0600);
    EXPECT_EQ(modeOf(today), 0600);
    EXPECT_FALSE(store.lastError().has_value());

    // The user-defaults suite is the one QuorbMCP reads. (QSettings fixes its paths once per process,
    // so this holds when the test runs in its own process, as ctest runs it.)
    store.userDefaults().setSyncDir(QStringLiteral("/somewhere"));
    // The conf file is read directly as INI, so the check covers the file on disk rather than the
    // store's own view of its settings.
    QSettings mcpView(home.filePath(QStringLiteral("config/com.local.kestrelvault.conf")), QSettings::IniFormat);
    EXPECT_EQ(mcpView.value(QStringLiteral("quorb.syncDir")).toString(), QStringLiteral("/somewhere"));
    store.userDefaults().removeSyncDir();
    // Test mode is turned back on so later tests in this process use test paths again.
    QStandardPaths::setTestModeEnabled(true);
}

using Persistence = StoreFixture;

TEST_F(Persistence, BurstOfChangesGivesOneSave)
{
    // The 400 ms delay is what lets a second edit arrive while the first save is still waiting.
    auto store = makeStore(400);
    int saves = 0;
    // The counter goes up for every finished save, whether it succeeded or failed.
    QObject::connect(&store->saves(), &SaveQueue::saveFinished, [&](bool) { ++saves; });
    // The second change comes while the first one's save still waits: a timer started before the
    // first change and due well before the save's delay fires first, however late this process runs.
    test::seenBefore(
        100,
        [&] { store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("A"); }); },
        [&] {
            store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ab"); });
            return true;
        });
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
    // A second save would have been due by the same delay, before this timer.
    runTimersFor(800);
    EXPECT_FALSE(store->saves().isSaving());
    EXPECT_EQ(saves, 1);
    // The one save that ran wrote the later value, so the first edit was folded into it.
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Ab"));
}

// Assigning data equal to what the store already holds still counts as a change and leads to one
// save.
TEST_F(Persistence, AnEqualAssignmentStillSchedulesASave)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    int saves = 0;
    QObject::connect(&store->saves(), &SaveQueue::saveFinished, [&](bool) { ++saves; });
    store->setData(store->data());
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
}

TEST_F(Persistence, BakHoldsThePreviousSaveAndTheDayKeepsItsFirstCopy)
{
    // The clock is pinned so the day's copy has a known name.
    ScopedClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    // These are the bytes of the store's own start-up save.
    const QByteArray first = readFile(localFile());
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Second"); });
    ASSERT_TRUE(settle(*store));
    // After the second save, .bak holds the start-up save's bytes; after the third, it holds the
    // second save.
    EXPECT_EQ(readFile(localFile() + QStringLiteral(".bak")), first);
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Third"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile() + QStringLiteral(".bak")).settings.userName, QStringLiteral("Second"));

    const QStringList copies = QDir(backups()).entryList(QDir::Files);
    EXPECT_EQ(copies, QStringList{QStringLiteral("data-2026-03-09.json")});
    // Only one dated copy exists, and it still holds the start-up bytes: later saves on the same
    // day do not replace it.
    EXPECT_EQ(readFile(backups() + QStringLiteral("/data-2026-03-09.json")), first);
    EXPECT_EQ(modeOf(localFile() + QStringLiteral(".bak")), 0600);
}

// .bak and the dated copies are made by temporary file and rename: a copy that fails leaves the one
// before it whole (and no temporary file), and a new one replaces the old by rename, never in place.
TEST_F(Persistence, CopiesAreReplacedWholeOrNotAtAll)
{
    // The lambda returns 0 if stat fails. A changed inode shows that a file was replaced by rename
    // rather than rewritten in place.
    const auto inode = [](const QString& path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const QString bak = localFile() + QStringLiteral(".bak");
    const QString day1 = backups() + QStringLiteral("/data-2026-03-09.json");
    const QString day2 = backups() + QStringLiteral("/data-2026-03-10.json");
    auto clock = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Second"); });
    ASSERT_TRUE(settle(*store));
    const QByteArray bakBefore = readFile(bak);
    const QByteArray day1Before = readFile(day1);
    ASSERT_FALSE(bakBefore.isEmpty());
    ASSERT_FALSE(day1Before.isEmpty());

    // The fault hits only .bak and anything under backups/. data.json matches neither pattern, so
    // the main save still succeeds.
    fileops::setWriteFaultForTesting([](const QString& path) -> std::optional<QString> {
        if (path.endsWith(QLatin1String(".bak")) || path.contains(QLatin1String("/backups/")))
            return QStringLiteral("No space left on device");
        return std::nullopt;
    });
    clock.reset(); // one pinned clock at a time: the old one's end unpins
    // The new pinned clock falls on the next day, so this save would have to make a new dated
    // copy.
    clock = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Third"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Third"));
    EXPECT_EQ(readFile(bak), bakBefore);
    EXPECT_EQ(readFile(day1), day1Before);
    EXPECT_FALSE(QFileInfo::exists(day2));
    for (const QString& folder : {dataDir(), backups()}) {
        // ".*tmp*" matches hidden temporary names, and QDir::Hidden is needed to list them.
        const QStringList left = QDir(folder).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
    }

    fileops::setWriteFaultForTesting({});
    // With the fault cleared, the next save must put a new inode at .bak, which proves it arrived
    // by rename.
    const ino_t bakInode = inode(bak);
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Fourth"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_NE(inode(bak), bakInode);
    EXPECT_EQ(decodeFile(bak).settings.userName, QStringLiteral("Third"));
    // The next day's copy is made by this save, while the earlier day's copy stays as it was.
    EXPECT_EQ(decodeFile(day2).settings.userName, QStringLiteral("Fourth"));
    EXPECT_EQ(modeOf(day2), 0600);
    EXPECT_EQ(readFile(day1), day1Before);
}

// Sixteen dated copies on consecutive days plus today's save make seventeen. Pruning keeps
// fourteen, so the three oldest go and the fourth becomes the first.
TEST_F(Persistence, SixteenDatedCopiesBecomeFourteenAndForeignFilesStay)
{
    QDir().mkpath(backups());
    for (int i = 0; i < 16; ++i)
        writeFile(backups() + QStringLiteral("/") + backups::dailyCopyName(QDate(2026, 2, 1).addDays(i)), "{}");
    writeFile(backups() + QStringLiteral("/notes.txt"), "mine");
    // This name starts with a capital D, so it is not a dated copy and must survive the pruning.
    writeFile(backups() + QStringLiteral("/Data-2020-01-01.json"), "{}");
    ScopedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));

    // The listing is case-sensitive, so the capital-D file is not counted among the fourteen.
    QStringList dated =
        QDir(backups()).entryList({QStringLiteral("data-*")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    ASSERT_EQ(dated.size(), 14);
    EXPECT_EQ(dated.last(), QStringLiteral("data-2026-03-01.json"));
    EXPECT_EQ(dated.first(), QStringLiteral("data-2026-02-04.json")); // the three oldest went
    EXPECT_TRUE(QFile::exists(backups() + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(QFile::exists(backups() + QStringLiteral("/Data-2020-01-01.json")));
}

TEST_F(Persistence, UnwritableFolderReportsSaveFailed)
{
    // The unwritable folder is set as the sync folder before the store exists. The braces end that
    // UserDefaults object before makeStore reads the same defaults file.
    const QString folder = unwritableFolder(tmp);
    {
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    auto store = makeStore();
    // The store's first save, made without any edit, is the one that fails.
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Save failed: "))) << store->lastError()->toStdString();
    // The message must carry a reason after the prefix, not just the prefix alone.
    EXPECT_GT(store->lastError()->size(), QStringLiteral("Save failed: ").size());
    // The backups folder is either absent or empty.
    EXPECT_FALSE(QDir(backups()).exists() && !QDir(backups()).isEmpty()); // no dated copy for a failed save
    ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("readonly"))).constData(), 0700);
}

// A failed write must leave both the file on disk and the document in memory as they were before
// it.
TEST_F(Persistence, FailingWriteKeepsTheOldFileAndTheDocument)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Kept"); });
    ASSERT_TRUE(settle(*store));
    const QByteArray before = readFile(localFile());

    // The fault hits only the path ending in /data.json.
    fileops::setWriteFaultForTesting([](const QString& path) -> std::optional<QString> {
        if (path.endsWith(QLatin1String("/data.json")))
            return QStringLiteral("No space left on device");
        return std::nullopt;
    });
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Lost?"); });
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_EQ(*store->lastError(), QStringLiteral("Save failed: No space left on device"));
    EXPECT_EQ(readFile(localFile()), before);
    // The document in memory keeps the edit even though it never reached the disk.
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Lost?"));
    // No temporary file is left behind.
    const QStringList leftovers = QDir(dataDir()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(',').toStdString();

    // The next change tries again and succeeds once the disk has room.
    fileops::setWriteFaultForTesting({});
    // This new edit schedules a new save, which succeeds now that the fault is cleared.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Saved"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Saved"));
}

// An infinite rate cannot be encoded, so the save fails before any file is written.
TEST_F(Persistence, NonFiniteNumberFailsTheSaveWithoutTouchingFiles)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    const QByteArray before = readFile(localFile());
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), qInf()); });
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Save failed: ")));
    EXPECT_EQ(readFile(localFile()), before);
}

TEST_F(Persistence, UndecodableFileAtStartIsKeptAndTheStoreWorksOn)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The cases range from bytes that are not JSON, through a wrong root type and an empty file,
    // to a list of the wrong type.
    const Case cases[] = {
        {"not json", "{ this is not json"},
        {"truncated", "{\n  \"transactions\" : [\n    {\n      \"amount\" : 12,"},
        {"array root", "[1, 2, 3]"},
        {"empty", ""},
        {"faulty list", "{\"transactions\": 5, \"settings\": {\"userName\": \"Ann\"}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and a clock pinned to the second, because the name of the
        // kept copy carries the date and time.
        QTemporaryDir dir;
        AppStore::Options o = options();
        o.locations = StoreLocations{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("d.conf"))};
        const QString file = dir.filePath(QStringLiteral("data/data.json"));
        writeFile(file, c.bytes);
        ScopedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC));
        AppStore store(o);
        ASSERT_TRUE(store.lastError().has_value());
        EXPECT_TRUE(store.lastError()->contains(QStringLiteral("data.json.unreadable-20260506-070809")))
            << store.lastError()->toStdString();
        EXPECT_EQ(readFile(file + QStringLiteral(".unreadable-20260506-070809")), c.bytes);

        // The store still works: adding one row and saving gives a file with exactly that row and
        // nothing read from the bad bytes.
        store.add(makeTx(QStringLiteral("After"), QDateTime(QDate(2026, 5, 6), QTime(8, 0), Qt::UTC)));
        ASSERT_TRUE(settle(store));
        const AppData saved = decodeFile(file);
        ASSERT_EQ(saved.transactions.size(), 1);
        EXPECT_EQ(saved.transactions.first().payee, QStringLiteral("After"));
        // The kept copy is not replaced by later saves.
        EXPECT_EQ(readFile(file + QStringLiteral(".unreadable-20260506-070809")), c.bytes);
    }
}

TEST_F(Persistence, FaultySettingKeepsTheRestAndTheOriginalBytes)
{
    // baseCurrency has the wrong type. The rest of the file is still read, the original bytes are
    // kept aside, and the message names the setting.
    const QByteArray bytes = "{\"settings\": {\"baseCurrency\": 5, \"userName\": \"Ann\"}, \"budgets\": []}";
    writeFile(localFile(), bytes);
    auto store = makeStore();
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ann"));
    const QStringList kept = QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), bytes);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_EQ(*store->lastError(), QStringLiteral("The data file could not be read completely: the setting "
                                                  "“baseCurrency” could not be read and is back to its default. "
                                                  "Its previous contents were kept as ") +
                                       kept.first() + QStringLiteral("."));
}

TEST_F(Persistence, TheBackupsFolderExistsWheneverItIsAskedFor)
{
    // The long delay means no save has created the backups folder yet, so backupsDir() has to
    // create it itself, with mode 0700.
    auto store = makeStore(60000); // no save has made it yet
    ASSERT_FALSE(QFileInfo::exists(backups()));
    EXPECT_EQ(store->saves().backupsDir(), backups());
    EXPECT_TRUE(QFileInfo(backups()).isDir());
    EXPECT_EQ(modeOf(backups()), 0700);
}

TEST_F(Persistence, SecondInstanceOnTheSameFolderIsRefusedAndNeverWrites)
{
    auto first = makeStore();
    ASSERT_TRUE(settle(*first));
    EXPECT_TRUE(first->saves().ownsInstance());
    const QByteArray before = readFile(localFile());
    // The second store opens the same folder while the first one still owns it.
    auto second = makeStore();
    EXPECT_FALSE(second->saves().ownsInstance());
    second->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Intruder"); });
    // saveNow either starts a save at once or not at all, so checking isSaving right after shows
    // that nothing started.
    second->saves().saveNow();
    // A save starts at once when asked now, or not at all.
    EXPECT_FALSE(second->saves().isSaving());
    // settle's result is not needed; the test only lets pending work run before comparing the
    // bytes.
    settle(*second);
    EXPECT_EQ(readFile(localFile()), before);
    second.reset();
    first.reset();
    // With both stores destroyed, a new store can own the folder again.
    auto third = makeStore();
    EXPECT_TRUE(third->saves().ownsInstance());
}

TEST_F(Persistence, SaveHonoursTheSharedLockFile)
{
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    // Another program (QuorbMCP) holds data.json.lock: the save waits for it instead of slipping in.
    QLockFile other(dataDir() + QStringLiteral("/data.json.lock"));
    // tryLock(0) takes the lock at once without waiting; this stands in for another program
    // holding it.
    ASSERT_TRUE(other.tryLock(0));
    // The pause counter records each time the store looks at the lock.
    const CountedPauses<DataFileLock> pauses;
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Waited"); });
    // The save starts when the store's short delay ends and finds the lock taken: it keeps looking.
    ASSERT_TRUE(waitUntil([&] { return pauses.looks() >= 3; }));
    EXPECT_TRUE(store->saves().isSaving());
    EXPECT_NE(decodeFile(localFile()).settings.userName, QStringLiteral("Waited"));
    // Releasing the lock lets the waiting save go ahead, and settle then sees it finish.
    other.unlock();
    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Waited"));
}
