#include "StoreTestSupport.h"

#include "core/store/DataFileLock.h"
#include "core/store/DocumentFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <atomic>
#include <thread>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

using namespace std::chrono_literals;

// Another writer (QuorbMCP) holding data.json.lock on its own thread. It notes how long the lock stays
// free once it lets go, which is how late the store takes it: measured between the two events, so a
// loaded machine that runs the threads or the store's write late does not count against the store.
class CompetingHolder
{
public:
    // How long the other writer gives the store before it takes the lock back.
    static constexpr std::chrono::milliseconds kComeBackAfter{500};

    // Holds the lock for `firstHold`; then frees it until the store takes it. With `comeBack`, it
    // takes it back after kComeBackAfter at the latest (waiting for the store's write, as a real
    // writer would) and holds it until stop().
    CompetingHolder(const QString& lockFile, const QString& dataFile, std::chrono::milliseconds firstHold,
                    bool comeBack)
    {
        m_thread = std::thread([this, lockFile, dataFile, firstHold, comeBack] {
            QLockFile lock(lockFile);
            lock.setStaleLockTime(10000);
            if (!lock.tryLock(0)) {
                m_state = kFailed;
                return;
            }
            m_state = kHolding;
            std::this_thread::sleep_for(firstHold);
            // The store has taken the lock once its lock file exists (unlocking removes this one),
            // or once its write has landed: a short write can come and go between two looks.
            const QByteArray unwritten = contentsOf(dataFile);
            auto taken = [&] { return QFileInfo::exists(lockFile) || contentsOf(dataFile) != unwritten; };
            lock.unlock();
            QElapsedTimer free;
            free.start();
            const qint64 wait = comeBack ? kComeBackAfter.count() : 20000;
            while (!taken() && free.elapsed() < wait && !m_stop)
                std::this_thread::sleep_for(1ms);
            if (taken())
                m_freeFor = free.elapsed();
            if (!comeBack)
                return;
            if (!lock.tryLock(20000))
                return;
            while (!m_stop)
                std::this_thread::sleep_for(2ms);
        });
        while (m_state == kStarting)
            std::this_thread::sleep_for(1ms);
    }
    ~CompetingHolder() { stop(); }

    bool held() const { return m_state == kHolding; }
    // Milliseconds between letting go and the store taking the lock; -1 when it did not take it.
    qint64 freeFor() const { return m_freeFor; }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static constexpr int kStarting = 0;
    static constexpr int kHolding = 1;
    static constexpr int kFailed = 2;

    std::thread m_thread;
    std::atomic<int> m_state{kStarting};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_freeFor{-1};
};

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

} // namespace

using SharedLockWait = StoreFixture;

// The store asks for the lock again every few milliseconds, so it lands as soon as the other writer
// lets go, and also in a short free moment between two writes of others. (QLockFile's own wait slept
// 0.1, 0.2, 0.4, 0.8 s and so on: it took the lock 1.5 s after a hold of 1.6 s ended, and missed a
// free moment of half a second after a hold of 0.8 s.) The bound leaves the store's few milliseconds
// ample room on a loaded machine, yet is far below what the doubling wait takes.
TEST_F(SharedLockWait, TheSaveLandsInTheFirstFreeMoment)
{
    struct Case
    {
        const char* name;
        std::chrono::milliseconds hold;
        bool comeBack;
    };
    const Case cases[] = {
        {"the other writer lets go for good", 1600ms, false},
        {"the other writer lets go briefly and comes back", 800ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        AppStore::Options o = options();
        o.locations = StoreLocations{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("d.conf"))};
        AppStore store(o);
        ASSERT_TRUE(settle(store));

        CompetingHolder other(dir.filePath(QStringLiteral("data/data.json.lock")), o.locations.localDataFile(), c.hold,
                              c.comeBack);
        ASSERT_TRUE(other.held());
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Landed"); });
        store.saves().saveNow();
        ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving(); }, 15000));
        other.stop();
        EXPECT_FALSE(store.lastError().has_value()) << store.lastError().value_or(QString()).toStdString();
        EXPECT_EQ(decodeFile(o.locations.localDataFile()).settings.userName, QStringLiteral("Landed"));
        const qint64 late = other.freeFor();
        EXPECT_GE(late, 0) << "the store never took the lock while it was free";
        EXPECT_LT(late, CompetingHolder::kComeBackAfter.count()) << "the lock stayed free for " << late << " ms";
    }
}

// Eight other writers taking turns with short writes: each of the store's saves finds its turn well
// within its wait.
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
    file.setLockWait(5s);
    for (int i = 0; i < 5; ++i) {
        const SaveOutcome out = file.save(requestFor(dataFile, backups(), QStringLiteral("Save %1").arg(i)));
        EXPECT_FALSE(out.error.has_value()) << out.error->description().toStdString();
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    EXPECT_GT(writes.load(), 8); // the others did write meanwhile
    EXPECT_EQ(decodeFile(dataFile).settings.userName, QStringLiteral("Save 4"));
}

// The wait ends at its budget with the lock's own reason, and a lock that cannot be made at all fails
// at once instead of waiting.
TEST_F(SharedLockWait, GivesUpAtTheBudgetAndAtOnceWhenTheLockCannotBeMade)
{
    QDir().mkpath(dataDir());
    const QString lockFile = DocumentFile::lockFileIn(dataDir());
    QLockFile held(lockFile);
    ASSERT_TRUE(held.tryLock(0));
    {
        DataFileLock lock(lockFile);
        QElapsedTimer t;
        t.start();
        const Status s = lock.acquire(300ms);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().description(), QStringLiteral("The data file is being written by another program."));
        EXPECT_GE(t.elapsed(), 290);
        EXPECT_LT(t.elapsed(), 1000);
    }
    {
        writeFile(tmp.filePath(QStringLiteral("plain-file")), "x");
        DataFileLock lock(tmp.filePath(QStringLiteral("plain-file/data.json.lock")));
        QElapsedTimer t;
        t.start();
        const Status s = lock.acquire(5s);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().description(), QStringLiteral("The lock file beside the data file could not be created."));
        EXPECT_LT(t.elapsed(), 1000);
    }
    held.unlock();
    DataFileLock lock(lockFile);
    EXPECT_TRUE(lock.acquire(0ms).ok());
    EXPECT_TRUE(lock.isLocked());
}
