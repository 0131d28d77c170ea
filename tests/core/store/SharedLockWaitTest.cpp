#include "CountedPauses.h"
#include "StoreTestSupport.h"

#include "core/store/DataFileLock.h"
#include "core/store/DocumentFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include <atomic>
#include <thread>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

using namespace std::chrono_literals;

SaveRequest requestFor(const QString& dataFile, const QString& backups, const QString& name)
{
    SaveRequest r;
    r.snapshot.settings.userName = name;
    r.dataFile = dataFile;
    r.backupsDir = backups;
    r.today = QDate(2026, 6, 1);
    r.now = QDateTime(r.today, QTime(9, 0), Qt::UTC);
    r.createFolder = true;
    return r;
}

// Longer than any sleep between two looks of a waiter that asks again every few milliseconds;
// QLockFile's own wait doubled its sleep up to seconds.
constexpr std::chrono::milliseconds kShortSleep{20};

} // namespace

using SharedLockWait = StoreFixture;

// The store asks for the lock again every few milliseconds, so it takes the lock at its first look
// after the other writer lets go, also when the other comes back at once after that look: a free
// moment between two writes of others is not missed. (QLockFile's own wait slept 0.1, 0.2, 0.4,
// 0.8 s and so on: it took the lock 1.5 s after a hold of 1.6 s ended, and missed a free moment of
// half a second after a hold of 0.8 s.) The looks are counted, so the clock plays no part.
TEST_F(SharedLockWait, TheSaveLandsAtItsFirstLookAfterTheOtherWriterLetsGo)
{
    struct Case
    {
        const char* name;
        bool comeBack; // the other writer takes the lock back right after the store's next look
    };
    const Case cases[] = {
        {"the other writer lets go for good", false},
        {"the other writer lets go for one look and comes back", true},
    };
    // Some tenths of a second of looks every few milliseconds, well within the save's wait for the
    // lock even when a loaded machine makes each sleep much longer.
    constexpr int kHeldLooks = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        AppStore::Options o = options();
        o.locations = StoreLocations{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("d.conf"))};
        AppStore store(o);
        ASSERT_TRUE(settle(store));

        QLockFile other(dir.filePath(QStringLiteral("data/data.json.lock")));
        ASSERT_TRUE(other.tryLock(0));
        CountedPauses<DataFileLock> pauses([&](int look) {
            if (look == kHeldLooks)
                other.unlock();
            else if (look == kHeldLooks + 1 && c.comeBack)
                other.tryLock(0);
        });
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Landed"); });
        store.saves().saveNow();
        ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving(); }, 60000));
        other.unlock();
        EXPECT_FALSE(store.lastError().has_value()) << store.lastError().value_or(QString()).toStdString();
        EXPECT_EQ(decodeFile(o.locations.localDataFile()).settings.userName, QStringLiteral("Landed"));
        EXPECT_EQ(pauses.looks(), kHeldLooks) << "the store did not take the free lock at its next look";
        EXPECT_LE(pauses.longest(), kShortSleep);
    }
}

// Eight other writers taking turns with short writes, and writing between the store's saves: each of
// the store's saves finds its turn. Its wait is far longer than a turn takes even on a loaded
// machine; how soon it looks again is the case above.
TEST_F(SharedLockWait, ASaveQueuedBehindEightWritersLands)
{
    const QString dataFile = localFile();
    const QString lockFile = DocumentFile::lockFileIn(dataDir());
    QDir().mkpath(dataDir());
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::vector<std::thread> writers;
    writers.reserve(8);
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([&] {
            while (!stop) {
                DataFileLock lock(lockFile);
                if (!lock.acquire(10s))
                    continue;
                std::this_thread::sleep_for(25ms);
                lock.unlock();
                ++writes;
                std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(20)));
            }
        });
    }
    DocumentFile file(lockFile);
    file.setLockWait(60s);
    for (int i = 0; i < 5; ++i) {
        // The others write between two saves of the store, however the machine schedules them.
        const int before = writes.load();
        ASSERT_TRUE(waitUntil([&] { return writes.load() > before; }, 60000)) << "the others no longer write";
        const SaveOutcome out = file.save(requestFor(dataFile, backups(), QStringLiteral("Save %1").arg(i)));
        EXPECT_FALSE(out.error.has_value()) << out.error->description().toStdString();
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(decodeFile(dataFile).settings.userName, QStringLiteral("Save 4"));
}

// The wait ends at its budget with the lock's own reason, never sleeping past it, and a lock that
// cannot be made at all fails at once instead of waiting.
TEST_F(SharedLockWait, GivesUpAtTheBudgetAndAtOnceWhenTheLockCannotBeMade)
{
    QDir().mkpath(dataDir());
    const QString lockFile = DocumentFile::lockFileIn(dataDir());
    QLockFile held(lockFile);
    ASSERT_TRUE(held.tryLock(0));
    {
        CountedPauses<DataFileLock> pauses;
        DataFileLock lock(lockFile);
        QElapsedTimer t;
        t.start();
        const Status s = lock.acquire(300ms);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().description(), QStringLiteral("The data file is being written by another program."));
        // A lower bound only: a loaded machine makes the wait longer, never shorter.
        EXPECT_GE(t.elapsed(), 300) << "gave up before its budget";
        EXPECT_GT(pauses.looks(), 0);
        EXPECT_LE(pauses.total(), 300ms) << "slept past its budget";
    }
    {
        CountedPauses<DataFileLock> pauses;
        writeFile(tmp.filePath(QStringLiteral("plain-file")), "x");
        DataFileLock lock(tmp.filePath(QStringLiteral("plain-file/data.json.lock")));
        const Status s = lock.acquire(5s);
        ASSERT_FALSE(s.ok());
        // The folder the lock was meant for, and the system's reason.
        EXPECT_EQ(s.error().description(),
                  QStringLiteral("The local data folder “%1” cannot be written (Not a directory), so the data file "
                                 "could not be locked for writing.")
                      .arg(tmp.filePath(QStringLiteral("plain-file"))));
        EXPECT_EQ(pauses.looks(), 0) << "waited for a lock that cannot be made";
    }
    held.unlock();
    DataFileLock lock(lockFile);
    EXPECT_TRUE(lock.acquire(0ms).ok());
    EXPECT_TRUE(lock.isLocked());
}

// A save that found the lock held past its wait (QuorbMCP writing a large file) is tried again by
// itself after a short pause while its change waits, and lands once the other writer lets go; one
// that failed for a reason waiting does not mend (a data file marked read-only) waits for the next
// change or Quit, as before. The first used to wait for them too, so the change stayed unsaved.
TEST_F(SharedLockWait, ASaveThatMetTheLockHeldIsTriedAgainByItself)
{
    const struct
    {
        const char* name;
        bool lockHeld; // otherwise the data file is marked read-only
    } cases[] = {{"the lock held past the wait", true}, {"a data file marked read-only", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataDir()).removeRecursively();
        auto store = makeStore();
        ASSERT_TRUE(settle(*store));
        QLockFile other(DocumentFile::lockFileIn(dataDir()));
        if (c.lockHeld) {
            store->saves().file()->setLockWait(50ms);
            ASSERT_TRUE(other.tryLock(0));
        } else {
            ::chmod(QFile::encodeName(localFile()).constData(), 0400);
        }
        const auto finished = countSignal(&store->saves(), &SaveQueue::saveFinished);
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Retried"); });
        ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value() && !store->saves().isSaving(); }));
        store->setLastError(std::nullopt);
        const int failedSaves = *finished;
        if (c.lockHeld)
            other.unlock();
        else
            ::chmod(QFile::encodeName(localFile()).constData(), 0600);

        if (c.lockHeld) {
            ASSERT_TRUE(waitUntil([&] { return *finished > failedSaves && !store->saves().isSaving(); }))
                << "the save was not tried again";
            EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Retried"));
            EXPECT_FALSE(store->lastError().has_value()) << store->lastError().value_or(QString()).toStdString();
        } else {
            // Well past the pause after which a lock held is tried again.
            runTimersFor(StoreFixture::kSaveDelayMs * 20);
            EXPECT_EQ(*finished, failedSaves) << "a save that waiting does not mend was tried again";
            EXPECT_NE(decodeFile(localFile()).settings.userName, QStringLiteral("Retried"));
        }
    }
}
