/*
 * Tests how the store saves when its data file is a symbolic link or a file marked read-only.
 * POSIX helpers make links, read a link's stored text and take a file's inode, so each test can
 * show that a save changed what the file holds without changing the link itself, replacing the
 * file or leaving temporaries. The link shapes covered are absolute, relative, chained, dangling,
 * broken and looping, plus a link inside the sync folder. Writes by another program through the
 * link are merged into the next save. A read-only file keeps its bytes, inode and mode through
 * failed saves, while the edits wait in memory until a later save or quit can write them. Each
 * looped case builds its own temporary root and store locations, so no case sees another's files.
 */
#include "StoreTestSupport.h"
#include "core/store/SyncFolderService.h"

#include "core/model/Clock.h"
#include "core/store/DailyBackups.h"
#include "core/store/QuitSave.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Creates the link's folder first, since symlink fails when that folder is absent; the target text
// is stored as given, so a relative target resolves from the link's own folder.
void makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

// Returns the text stored in the link, not the resolved path, so comparing it before and after a
// save also catches a relative link turned absolute; readlink writes no terminating zero, hence
// the explicit length, and any error (not a link, no file) yields an empty string.
QString linkText(const QString& link)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, n));
}

// stat follows links, so this is the inode of the file at the end of the chain; 0 means stat
// failed. An unchanged inode shows the file was not replaced by a renamed temporary.
ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A document that differs from the default only in its user name, so reading that one name tells
// which version a file holds.
AppData named(const QString& name)
{
    AppData d;
    d.settings.userName = name;
    return d;
}

// Hidden temporary copies left in a folder (there must be none after a save).
QStringList leftovers(const QString& folder)
{
    // Hidden is needed for the dot names; System also lists dangling links on Unix, so a temporary
    // left as a broken link would show up too.
    return QDir(folder).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

using LinkedDataFile = StoreFixture;

// data.json as a link, the way a user keeps the real file elsewhere (QuorbMCP writes through the link):
// each save lands in the file at the end of the links, and data.json stays the same link.
TEST_F(LinkedDataFile, SavesWriteThroughTheLinksAndKeepThem)
{
    struct Case
    {
        const char* name;
        // Makes the links from data.json; returns the file at their end.
        std::function<QString(const QString& root, const QString& dataFile)> link;
    };
    // Root is the temporary folder; dataFile lies two levels below it, under data/Kestrelvault.
    const Case cases[] = {
        {"absolute link into another folder",
         [](const QString& root, const QString& dataFile) {
             QString target = root + QStringLiteral("/elsewhere/finance.json");
             writeFile(target, DataFile::encode(named(QStringLiteral("On disk"))).value());
             makeLink(target, dataFile);
             return target;
         }},
        {"relative link",
         [](const QString& root, const QString& dataFile) {
             QString target = root + QStringLiteral("/elsewhere/finance.json");
             writeFile(target, DataFile::encode(named(QStringLiteral("On disk"))).value());
             // Resolved from data.json's folder: two steps up reach root, then
             // elsewhere/finance.json, the same file as the absolute case.
             makeLink(QStringLiteral("../../elsewhere/finance.json"), dataFile);
             return target;
         }},
        {"chain of three links across folders",
         [](const QString& root, const QString& dataFile) {
             QString target = root + QStringLiteral("/c/real.json");
             writeFile(target, DataFile::encode(named(QStringLiteral("On disk"))).value());
             // This link sits in root/b, so "../c" lands on root/c/real.json; the full chain is
             // data.json, a/first, b/second, real.json.
             makeLink(QStringLiteral("../c/real.json"), root + QStringLiteral("/b/second"));
             makeLink(root + QStringLiteral("/b/second"), root + QStringLiteral("/a/first"));
             makeLink(root + QStringLiteral("/a/first"), dataFile);
             return target;
         }},
        {"dangling link into an existing folder: the file is made there",
         [](const QString& root, const QString& dataFile) {
             // The target file does not exist yet, only its folder, so existed is false below and
             // the start-up name check is skipped.
             QString target = root + QStringLiteral("/elsewhere/new.json");
             QDir().mkpath(root + QStringLiteral("/elsewhere"));
             makeLink(target, dataFile);
             return target;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        AppStore::Options o = options();
        o.locations = StoreLocations{root.filePath(QStringLiteral("data/Kestrelvault")), root.filePath("d.conf")};
        const QString dataFile = o.locations.localDataFile();
        const QString target = c.link(root.path(), dataFile);
        // Taken before the store starts, so any rewrite of the link by the store shows up in the
        // later comparison.
        const QString link = linkText(dataFile);
        const bool existed = QFileInfo::exists(target);

        // The fixed clock makes the daily backup's name predictable: data-2026-06-01.json.
        ScopedClock clock(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        AppStore store(o);
        if (existed) {
            EXPECT_EQ(store.data().settings.userName, QStringLiteral("On disk"));
        }
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("First"); });
        ASSERT_TRUE(settle(store));
        // A second save is needed so that a .bak exists; it then holds "First", the version this
        // save replaced.
        store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Second"); });
        ASSERT_TRUE(settle(store));
        EXPECT_FALSE(store.lastError().has_value()) << store.lastError().value_or(QString()).toStdString();

        EXPECT_TRUE(QFileInfo(dataFile).isSymLink());
        EXPECT_EQ(linkText(dataFile), link);
        EXPECT_EQ(decodeFile(target).settings.userName, QStringLiteral("Second"));
        EXPECT_EQ(modeOf(target), 0600);
        // The copies stay where they always were: beside data.json and in the backups folder.
        EXPECT_EQ(decodeFile(dataFile + QStringLiteral(".bak")).settings.userName, QStringLiteral("First"));
        // The backup is a plain file beside the link, not a second link to the target.
        EXPECT_FALSE(QFileInfo(dataFile + QStringLiteral(".bak")).isSymLink());
        EXPECT_EQ(modeOf(dataFile + QStringLiteral(".bak")), 0600);
        EXPECT_TRUE(QFileInfo::exists(store.saves().backupsDir() + QStringLiteral("/data-2026-06-01.json")));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".bak")));
        EXPECT_TRUE(leftovers(QFileInfo(dataFile).absolutePath()).isEmpty());
        EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
    }
}

// What another program writes to the linked file between two saves is merged, not overwritten.
TEST_F(LinkedDataFile, ChangesWrittenToTheTargetAreMerged)
{
    const QString target = tmp.filePath(QStringLiteral("elsewhere/finance.json"));
    writeFile(target, DataFile::encode(named(QStringLiteral("Ann"))).value());
    makeLink(target, localFile());
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));

    AppData theirs = decodeFile(target);
    theirs.transactions.append(makeTx(QStringLiteral("From QuorbMCP"), QDateTime(QDate(2026, 6, 1), QTime(), Qt::UTC)));
    // Written atomically to the target path, so the target file is replaced while the link that
    // points at it stays in place.
    ASSERT_TRUE(fileops::writeAtomically(target, DataFile::encode(theirs).value()).ok());
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ann B"); });
    ASSERT_TRUE(settle(*store));

    const AppData onDisk = decodeFile(target);
    // One transaction shows the other program's row survived a save that carried only a settings
    // change.
    ASSERT_EQ(onDisk.transactions.size(), 1);
    EXPECT_EQ(onDisk.transactions.first().payee, QStringLiteral("From QuorbMCP"));
    EXPECT_EQ(onDisk.settings.userName, QStringLiteral("Ann B"));
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_TRUE(QFileInfo(localFile()).isSymLink());
}

// Links that lead nowhere a file can be written: the save fails and the link stays as it was.
TEST_F(LinkedDataFile, LinksThatLeadNowhereFailTheSave)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& root, const QString& dataFile)> link;
        const char* error;
    };
    const Case cases[] = {
        {"into a folder that does not exist",
         [](const QString& root, const QString& dataFile) {
             // The folder the link names does not exist; the expected message puts root's path
             // into %1.
             makeLink(root + QStringLiteral("/unmounted/data.json"), dataFile);
         },
         "Save failed: The folder “%1/unmounted” does not exist."},
        {"a loop",
         [](const QString& root, const QString& dataFile) {
             // loop-a and loop-b point at each other, and data.json enters the loop through
             // loop-a.
             makeLink(root + QStringLiteral("/loop-b"), root + QStringLiteral("/loop-a"));
             makeLink(root + QStringLiteral("/loop-a"), root + QStringLiteral("/loop-b"));
             makeLink(root + QStringLiteral("/loop-a"), dataFile);
         },
         "Save failed: The link “data.json” leads round in a loop."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        AppStore::Options o = options();
        o.locations = StoreLocations{root.filePath(QStringLiteral("data")), root.filePath("d.conf")};
        const QString dataFile = o.locations.localDataFile();
        c.link(root.path(), dataFile);
        const QString link = linkText(dataFile);
        AppStore store(o);
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("Kept in memory"); });
        // Both conditions are needed: the error may be set before the save thread has finished.
        ASSERT_TRUE(waitUntil([&] { return store.lastError().has_value() && !store.saves().isSaving(); }));
        EXPECT_EQ(*store.lastError(), QString::fromUtf8(c.error).arg(root.path()));
        EXPECT_EQ(linkText(dataFile), link);
        EXPECT_EQ(store.data().settings.userName, QStringLiteral("Kept in memory"));
        // No .bak means the failure came before any backup copy was made.
        EXPECT_FALSE(QFileInfo::exists(dataFile + QStringLiteral(".bak")));
    }
}

TEST_F(LinkedDataFile, ALinkedDataFileInTheSyncFolderStaysALink)
{
    const QString folder = syncDir();
    const QString target = tmp.filePath(QStringLiteral("vault/data.json"));
    writeFile(target, DataFile::encode(named(QStringLiteral("Synced"))).value());
    makeLink(target, folder + QStringLiteral("/data.json"));
    {
        // Scoped so the defaults object is gone before the store is created and reads the sync
        // folder setting.
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    auto store = makeStore();
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Synced"));
    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.userName = QStringLiteral("Synced and changed"); });
    ASSERT_TRUE(settle(*store));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/data.json")).isSymLink());
    EXPECT_EQ(decodeFile(target).settings.userName, QStringLiteral("Synced and changed"));
}

using ReadOnlyDataFile = StoreFixture;

// A data file the user marked read-only is never replaced, also when it sits at the end of a link.
// The edits wait in memory and are written once the file is writable again. (Tests run as root,
// which may write anything: the mode bits are what says read-only.)
TEST_F(ReadOnlyDataFile, IsNotReplacedAndTheEditsAreWrittenLater)
{
    // Runs once with the plain data file and once with the file at the end of a link.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "at the end of a link" : "the data file itself");
        QTemporaryDir root;
        AppStore::Options o = options();
        o.locations = StoreLocations{root.filePath(QStringLiteral("data")), root.filePath("d.conf")};
        const QString dataFile = o.locations.localDataFile();
        const QString file = linked ? root.filePath(QStringLiteral("elsewhere/data.json")) : dataFile;
        writeFile(file, DataFile::encode(named(QStringLiteral("Protected"))).value());
        if (linked)
            makeLink(file, dataFile);
        {
            // Scoped so this store is destroyed before the mode change below.
            AppStore first(o);
            ASSERT_TRUE(settle(first)); // the start-up save, so the file holds what the store holds
        }
        ::chmod(QFile::encodeName(file).constData(), 0400);
        // Content and inode are recorded once the file is read-only, as the reference for what a
        // failed save must leave untouched.
        const QByteArray before = readFile(file);
        const ino_t inode = inodeOf(file);

        AppStore store(o);
        store.add(makeTx(QStringLiteral("Edit 1"), QDateTime(QDate(2026, 6, 2), QTime(), Qt::UTC)));
        ASSERT_TRUE(waitUntil([&] { return store.lastError().has_value() && !store.saves().isSaving(); }));
        EXPECT_EQ(*store.lastError(),
                  QStringLiteral("Save failed: The data file is read-only. Make it writable to save your changes."));
        // The wait ends once no save is running and the saver reports no pending changes; the
        // checks below then show that none of this reached the file.
        store.add(makeTx(QStringLiteral("Edit 2"), QDateTime(QDate(2026, 6, 3), QTime(), Qt::UTC)));
        ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
        // A later save would start when the store's short delay ends, well before this.
        runTimersFor(kSaveDelayMs * 5);
        ASSERT_FALSE(store.saves().isSaving());
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(modeOf(file), 0400);
        EXPECT_EQ(linked, QFileInfo(dataFile).isSymLink());
        // Both edits are still held in memory despite the failed save.
        EXPECT_EQ(store.data().transactions.size(), 2);

        // The user makes it writable again; the next save writes everything that waited.
        ::chmod(QFile::encodeName(file).constData(), 0600);
        // Cleared so the check after this save sees only its own result.
        store.setLastError(std::nullopt);
        // Making the file writable starts nothing by itself; the save is asked for explicitly.
        store.saves().saveNow();
        ASSERT_TRUE(settle(store));
        EXPECT_FALSE(store.lastError().has_value()) << store.lastError().value_or(QString()).toStdString();
        const AppData saved = decodeFile(file);
        ASSERT_EQ(saved.transactions.size(), 2);
        // The edits only added transactions, so the name from the start-up save remains.
        EXPECT_EQ(saved.settings.userName, QStringLiteral("Protected"));
        EXPECT_EQ(linked, QFileInfo(dataFile).isSymLink());
    }
}

// Also at quit: the pending edits of a failed save are written once the file can take them.
TEST_F(ReadOnlyDataFile, QuitWritesWhatWaitedOnceTheFileIsWritable)
{
    writeFile(localFile(), DataFile::encode(named(QStringLiteral("Protected"))).value());
    ::chmod(QFile::encodeName(localFile()).constData(), 0444);
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Changed"); });
    // The first save fails on the mode-0444 file, and the check below confirms the disk still
    // holds the old name.
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value() && !store->saves().isSaving(); }));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Protected"));
    ::chmod(QFile::encodeName(localFile()).constData(), 0644);
    // The file is read right after finishNow returns, so the pending edit must already be written
    // by then.
    store->saves().quit().finishNow();
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Changed"));
}

// Disconnecting the sync folder copies the synced file over the local one, unless that is read-only.
TEST_F(ReadOnlyDataFile, DisconnectingDoesNotReplaceAReadOnlyLocalFile)
{
    writeFile(localFile(), DataFile::encode(named(QStringLiteral("Local"))).value());
    ::chmod(QFile::encodeName(localFile()).constData(), 0400);
    const QString folder = syncDir();
    writeFile(folder + QStringLiteral("/data.json"), DataFile::encode(named(QStringLiteral("Synced"))).value());
    {
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    auto store = makeStore();
    ASSERT_TRUE(settle(*store));
    // Set by operationFinished, so the wait covers the whole disconnect, including its failure.
    bool done = false;
    QObject::connect(&store->syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
    store->syncFolder().disconnect();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->lastError().value_or(QString()),
              QStringLiteral("Could not disconnect sync folder: The data file is read-only. Make it writable to save "
                             "your changes."));
    EXPECT_EQ(decodeFile(localFile()).settings.userName, QStringLiteral("Local"));
    // A failed disconnect leaves the sync folder connected.
    EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder);
}
