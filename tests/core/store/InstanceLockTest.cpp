#include "StoreTestSupport.h"

#include "core/store/InstanceLock.h"

#include <QLockFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

constexpr uid_t kNobody = 65534;

// Leaves "instance.lock" in `folder` as a copy of the application killed with -9 does: held by a
// process that no longer runs.
void leaveLockOfDeadProcess(const QString& folder)
{
    QDir().mkpath(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(folder + QStringLiteral("/instance.lock"));
        lock.setStaleLockTime(0);
        ::_exit(lock.tryLock(0) ? 0 : 1); // no destructor: the lock file stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/instance.lock")));
}

struct ChildAnswer
{
    int state = -1;
    QString text;
};

// Runs `probe` in a child process that has given up root for the user "nobody", where the file
// modes are obeyed; the child hands back a number and a text.
ChildAnswer asNobody(const std::function<ChildAnswer()>& probe)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(100);
        const ChildAnswer answer = probe();
        const QByteArray text = answer.text.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        ::_exit(answer.state);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(text)};
}

// A folder every user can enter, so "nobody" reaches what the test puts inside.
QString openFolder(const QTemporaryDir& tmp, const QString& name)
{
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    QString dir = tmp.filePath(name);
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    return dir;
}

} // namespace

using InstanceLockTest = StoreFixture;

TEST_F(InstanceLockTest, TellsARunningCopyFromAFolderThatCannotTakeTheLock)
{
    writeFile(tmp.filePath(QStringLiteral("a-file")), "not a folder");
    const QString held = tmp.filePath(QStringLiteral("held"));
    InstanceLock running(held);
    ASSERT_TRUE(running.acquired());
    const QString afterKill = tmp.filePath(QStringLiteral("after-kill"));
    leaveLockOfDeadProcess(afterKill);

    struct Case
    {
        const char* name;
        QString folder;
        InstanceLock::State state;
        QString refusal;
    };
    const Case cases[] = {
        {"a new folder", tmp.filePath(QStringLiteral("new/Kestrelvault")), InstanceLock::State::Acquired, QString()},
        {"held by a running copy", held, InstanceLock::State::HeldByRunningInstance,
         QStringLiteral("Quorb is already running with this data folder.")},
        {"left by a copy killed with -9", afterKill, InstanceLock::State::Acquired, QString()},
        {"a path under a file", tmp.filePath(QStringLiteral("a-file/Kestrelvault")),
         InstanceLock::State::FolderNotWritable,
         QStringLiteral("Quorb cannot write to the data folder: Not a directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock(c.folder);
        EXPECT_EQ(lock.state(), c.state);
        EXPECT_EQ(lock.acquired(), c.state == InstanceLock::State::Acquired);
        EXPECT_EQ(lock.refusal(), c.refusal);
        EXPECT_EQ(lock.dataDirectory(), c.folder);
        if (c.state == InstanceLock::State::HeldByRunningInstance) {
            EXPECT_EQ(lock.holderPid(), qint64(::getpid()));
        }
    }
}

// A store in a folder it cannot write never starts a save there, and says why it does not own it.
TEST_F(InstanceLockTest, AStoreOverAFolderUnderAFileOwnsNothing)
{
    writeFile(tmp.filePath(QStringLiteral("a-file")), "not a folder");
    AppStore::Options o = options();
    o.locations.dataDirectory = tmp.filePath(QStringLiteral("a-file/Kestrelvault"));
    AppStore store(o);
    EXPECT_FALSE(store.saves().ownsInstance());
    ASSERT_NE(store.saves().instanceLock(), nullptr);
    EXPECT_EQ(store.saves().instanceLock()->state(), InstanceLock::State::FolderNotWritable);
    int finished = 0;
    QObject::connect(&store.saves(), &SaveQueue::saveFinished, [&](bool) { ++finished; });
    store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Nowhere"); });
    // A save would start when the store's short delay ends, well before this.
    runTimersFor(kSaveDelayMs * 5);
    EXPECT_FALSE(store.saves().isSaving());
    EXPECT_EQ(finished, 0);
}

// Folders a normal user may not write, also with the lock a killed copy left there (QLockFile cannot
// clear it, which used to read as a running copy). Needs root to become another user.
TEST_F(InstanceLockTest, AFolderTheUserMayNotWriteIsNoRunningCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString empty = openFolder(tmp, QStringLiteral("root-owned"));
    const QString stale = openFolder(tmp, QStringLiteral("root-owned-after-kill"));
    leaveLockOfDeadProcess(stale);
    ::chmod(QFile::encodeName(stale + QStringLiteral("/instance.lock")).constData(), 0644);

    for (const QString& folder : {empty, stale}) {
        SCOPED_TRACE(folder.toStdString());
        const ChildAnswer answer = asNobody([&] {
            InstanceLock lock(folder);
            return ChildAnswer{int(lock.state()), lock.refusal()};
        });
        EXPECT_EQ(answer.state, int(InstanceLock::State::FolderNotWritable));
        EXPECT_EQ(answer.text, QStringLiteral("Quorb cannot write to the data folder: Permission denied"));
    }
}

// For a normal user the system's own answer decides; root may write anything, so for root only a
// file without any write bit counts as marked read-only.
TEST_F(InstanceLockTest, ReadOnlyMeansWhatTheUserMayDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString dir = openFolder(tmp, QStringLiteral("files"));
    struct Case
    {
        const char* name;
        int mode;
        uid_t owner;
        bool readOnlyForNobody;
        bool readOnlyForRoot;
    };
    const Case cases[] = {
        {"own-0600", 0600, kNobody, false, false}, {"own-0400", 0400, kNobody, true, true},
        {"own-0444", 0444, kNobody, true, true},   {"root-0644", 0644, 0, true, false},
        {"root-0666", 0666, 0, false, false},      {"own-0200", 0200, kNobody, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.name);
        writeFile(path, "{}");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.mode)), 0);
        EXPECT_EQ(fileops::isMarkedReadOnly(path), c.readOnlyForRoot);
        const ChildAnswer answer = asNobody([&] { return ChildAnswer{fileops::isMarkedReadOnly(path) ? 1 : 0, {}}; });
        EXPECT_EQ(answer.state, c.readOnlyForNobody ? 1 : 0);
    }
    EXPECT_FALSE(fileops::isMarkedReadOnly(dir + QStringLiteral("/missing")));
}
