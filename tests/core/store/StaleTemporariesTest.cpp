#include "StoreTestSupport.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

enum class Kind
{
    File,
    Folder,
    Link,
    OtherUsersFile
};

// Sets the time a file (or a link itself) was last written to `secondsAgo` before now.
void age(const QString& path, int secondsAgo)
{
    const timespec when{std::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// Puts an entry of `kind` at `path`, last written `secondsAgo` ago. False when the system does not
// allow it here (another user's file needs root).
bool place(const QString& path, Kind kind, int secondsAgo)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (kind) {
    case Kind::File:
    case Kind::OtherUsersFile:
        writeFile(path, QByteArray(4096, 'x'));
        if (kind == Kind::OtherUsersFile && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            return false;
        break;
    case Kind::Folder:
        QDir().mkpath(path);
        break;
    case Kind::Link: {
        // Points at an old file of the user's that looks like nothing of ours.
        const QString victim = QFileInfo(path).absolutePath() + QStringLiteral("/victim.txt");
        writeFile(victim, "mine");
        age(victim, secondsAgo);
        if (::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        break;
    }
    }
    age(path, secondsAgo);
    return true;
}

bool present(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

constexpr int kOld = 120;  // two minutes: left by a run that was killed
constexpr int kFresh = 10; // may still be written by a running writer

} // namespace

using StaleTemporaries = StoreFixture;

// A run killed in the middle of a write leaves its hidden temporary copy behind. The next start and
// save remove such copies of the store's own files, and nothing else: not QuorbMCP's copies
// (".data.json.XXXXXX"), not look-alikes, not folders or links, not another user's files. This copy
// holds the local data folder's instance lock, so no write of its own files can be running there:
// a fresh copy goes too (a fresh one elsewhere stays: TheNextStartClearsWhatAKilledSaveLeft).
TEST_F(StaleTemporaries, TheNextSaveRemovesOnlyTheStoresOwnOldCopies)
{
    struct Case
    {
        const char* folder; // "" data folder, "backups", "attachments"
        const char* name;
        Kind kind;
        int age;
        bool removed;
    };
    const Case cases[] = {
        {"", ".data.json.tmp-3w5e11264sgsf", Kind::File, kOld, true},
        {"", ".data.json.tmp-k3j5a9", Kind::File, kFresh, true},
        {"", ".data.json.bak.tmp-0a1b2c", Kind::File, kOld, true},
        {"", ".data.json.unreadable-20260101-101010.tmp-9z", Kind::File, kOld, true},
        {"", ".data.json.unreadable-20260101-101010-2.tmp-9y", Kind::File, kOld, true},
        {"", ".secrets.json.tmp-1", Kind::File, kOld, true},
        {"", ".data.json.Ab3xYz", Kind::File, kOld, false},     // QuorbMCP's mkstemp copy
        {"", ".data.json.tmp-ABC123", Kind::File, kOld, false}, // not base-36 digits as written
        {"", ".data.json.tmp-", Kind::File, kOld, false},
        {"", ".data.json.tmp-abc.swp", Kind::File, kOld, false},
        {"", ".data.json.tmp-abcdefghijklmn", Kind::File, kOld, false}, // longer than a 64-bit number
        {"", "data.json.tmp-abc", Kind::File, kOld, false},             // not hidden
        {"", ".notes.txt.tmp-abc", Kind::File, kOld, false},            // not a file the store writes
        {"", ".data.json.unreadable-x.tmp-abc", Kind::File, kOld, false},
        {"", ".data.json.tmp-dir1", Kind::Folder, kOld, false},
        {"", ".data.json.tmp-link1", Kind::Link, kOld, false},
        {"", ".data.json.tmp-other1", Kind::OtherUsersFile, kOld, false},
        {"backups", ".data-2026-01-01.json.tmp-abc", Kind::File, kOld, true},
        {"backups", ".data-2026-01-02.json.tmp-abc2", Kind::File, kFresh, true},
        {"backups", ".data.json.tmp-abc", Kind::File, kOld, false},
        {"backups", ".data-notes.json.tmp-abc", Kind::File, kOld, false},
        {"attachments", ".data.json.tmp-abc", Kind::File, kOld, false},
    };
    QList<const Case*> placed;
    const auto pathOf = [&](const Case& c) {
        const QString folder = QString::fromLatin1(c.folder);
        return dataDir() + (folder.isEmpty() ? QString() : QLatin1Char('/') + folder) + QLatin1Char('/') +
               QString::fromLatin1(c.name);
    };
    for (const Case& c : cases) {
        if (place(pathOf(c), c.kind, c.age))
            placed << &c;
    }

    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(QFileInfo::exists(localFile()));
    for (const Case* c : placed) {
        SCOPED_TRACE(std::string(c->folder) + "/" + c->name);
        EXPECT_EQ(present(pathOf(*c)), !c->removed);
    }
    EXPECT_TRUE(present(dataDir() + QStringLiteral("/victim.txt")));
}

// The same in a sync folder and in the folder a linked data file leads to, and the local data folder
// is swept as well while a sync folder holds the data file.
TEST_F(StaleTemporaries, SyncFolderAndLinkTargetFolderAreSweptToo)
{
    const QString folder = syncDir();
    const QString target = tmp.filePath(QStringLiteral("vault/finance.json"));
    writeFile(target, DataFile::encode(AppData()).value());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(folder + QStringLiteral("/data.json")).constData()),
              0);
    {
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    struct Case
    {
        QString path;
        bool removed;
    };
    const Case cases[] = {
        {folder + QStringLiteral("/.data.json.tmp-a1"), true},
        {folder + QStringLiteral("/.data.json.bak.tmp-a2"), true},
        {folder + QStringLiteral("/.data.json.Qz81kd"), false},
        {tmp.filePath(QStringLiteral("vault/.finance.json.tmp-a3")), true},
        {tmp.filePath(QStringLiteral("vault/.budget.json.tmp-a4")), false},
        {tmp.filePath(QStringLiteral("vault/.data.json.tmp-a5")), false}, // no data.json there
        {dataDir() + QStringLiteral("/.data.json.tmp-a6"), true},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(place(c.path, Kind::File, kOld));

    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(present(c.path), !c.removed);
    }
}

TEST(TemporaryCopyNames, OnlyTheExactPatternCounts)
{
    struct Case
    {
        const char* name;
        std::optional<QString> target;
    };
    const Case cases[] = {
        {".data.json.tmp-3w5e11264sgsf", QStringLiteral("data.json")},
        {".data.json.tmp-0", QStringLiteral("data.json")},
        {".data.json.bak.tmp-z", QStringLiteral("data.json.bak")},
        {".a.tmp-b.tmp-c", QStringLiteral("a.tmp-b")},
        {".data.json.XXXXXX", std::nullopt},
        {".data.json.a1B2c3", std::nullopt},
        {".data.json.tmp-", std::nullopt},
        {".data.json.tmp-A", std::nullopt},
        {".data.json.tmp-a b", std::nullopt},
        {".data.json.tmp-12345678901234", std::nullopt},
        {"data.json.tmp-1", std::nullopt},
        {"..tmp-1", std::nullopt},
        {".tmp-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileops::temporaryCopyTarget(QString::fromLatin1(c.name)), c.target);
    }
}

// The names writeAtomically really uses are the ones the sweep recognises.
TEST_F(StaleTemporaries, WrittenCopiesMatchThePattern)
{
    QDir().mkpath(dataDir());
    QStringList seen;
    fileops::setWriteFaultForTesting([&](const QString& path) -> std::optional<QString> {
        seen << QDir(QFileInfo(path).absolutePath())
                    .entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
        return std::nullopt;
    });
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(fileops::writeAtomically(localFile(), "{}").ok());
    fileops::setWriteFaultForTesting({});
    ASSERT_EQ(seen.size(), 20);
    for (const QString& name : seen)
        EXPECT_EQ(fileops::temporaryCopyTarget(name), QStringLiteral("data.json")) << name.toStdString();
}

// A run killed in the middle of a save leaves a partial copy of the file it was writing (of
// data.json.bak, some megabytes). The next start clears such copies of the store's own files before
// it writes anything, also a start that writes nothing (a data file past the bound is not read, so
// never replaced): in the folders this copy holds the instance lock of (the local data folder and its
// backups) whatever their age, as a restart right after the kill finds them seconds old; in a sync
// folder, where another machine's write may still run, once they are a minute old.
TEST_F(StaleTemporaries, TheNextStartClearsWhatAKilledSaveLeft)
{
    struct Start
    {
        const char* name;
        bool synced;
        bool fileRefused;  // the data file is past the bound: this start saves nothing
        bool background;   // read on the store's worker, as the program does
        bool holdsTheLock; // the copy holds the local data folder's instance lock
    };
    const Start starts[] = {
        {"local data file", false, false, false, true},
        {"local data file read in the background", false, false, true, true},
        {"local data file not read", false, true, false, true},
        {"sync folder", true, false, false, true},
        {"sync folder, its file not read", true, true, true, true},
        {"a copy without the instance lock", false, false, false, false},
    };
    const QByteArray partial(2 << 20, 'x'); // a copy cut off at 2 MB
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(dataDir());
        const QString folder = syncDir();
        const QString dataFile = (s.synced ? folder : dataDir()) + QStringLiteral("/data.json");
        if (s.fileRefused) {
            QFile file(dataFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(DataFile::kMaxFileBytes + 1));
        } else {
            writeFile(dataFile, DataFile::encode(AppData()).value());
        }
        UserDefaults(defaultsFile()).setSyncDir(s.synced ? folder : QString());

        struct Leftover
        {
            QString path;
            int age;
            bool removed;
        };
        const bool ownFolder = s.holdsTheLock;
        QList<Leftover> leftovers = {
            {dataDir() + QStringLiteral("/.data.json.bak.tmp-2k1w9qz"), kFresh, ownFolder},
            {dataDir() + QStringLiteral("/.data.json.tmp-5c0ffee"), kFresh, ownFolder},
            {dataDir() + QStringLiteral("/.data.json.unsaved-20260304-101010.tmp-77"), kFresh, ownFolder},
            {dataDir() + QStringLiteral("/.secrets.json.tmp-9"), kFresh, ownFolder},
            {dataDir() + QStringLiteral("/.data.json.bak.tmp-0ld"), kOld, true},
            {backups() + QStringLiteral("/.data-2026-03-03.json.tmp-1a"), kFresh, ownFolder},
            {backups() + QStringLiteral("/.data-2026-03-02.json.tmp-1b"), kOld, true},
            // Not the store's own: QuorbMCP's copy, a user's file, a name the store never writes.
            {dataDir() + QStringLiteral("/.data.json.Ab3xYz"), kOld, false},
            {dataDir() + QStringLiteral("/.notes.txt.tmp-abc"), kOld, false},
            {dataDir() + QStringLiteral("/data.json.tmp-abc"), kOld, false},
        };
        if (s.synced) {
            leftovers += {
                {folder + QStringLiteral("/.data.json.bak.tmp-3d"), kOld, true},
                {folder + QStringLiteral("/.data.json.tmp-4e"), kOld, true},
                // Perhaps another machine's save, still being written.
                {folder + QStringLiteral("/.data.json.bak.tmp-5f"), kFresh, false},
                {folder + QStringLiteral("/.data.json.Qz81kd"), kOld, false},
            };
        }
        for (const Leftover& l : leftovers) {
            writeFile(l.path, partial);
            age(l.path, l.age);
        }

        AppStore::Options o = options(60000); // no save runs while the files are looked at
        o.loadInBackground = s.background;
        if (!s.holdsTheLock) {
            // Another copy of the program holds the folder (a test store that takes no lock stands for
            // this one).
            o.singleInstance = false;
        }
        auto store = std::make_unique<AppStore>(o);
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
        EXPECT_FALSE(store->saves().isSaving());
        for (const Leftover& l : leftovers) {
            SCOPED_TRACE(l.path.toStdString());
            EXPECT_EQ(present(l.path), !l.removed);
        }
        if (s.fileRefused) {
            EXPECT_EQ(QFileInfo(dataFile).size(), DataFile::kMaxFileBytes + 1);
        }
    }
}
