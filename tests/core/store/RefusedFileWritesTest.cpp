// A data file that loading refused (past the size bound, or a decode that ran out of memory) is
// perhaps all the user has: no later write replaces it, moves over it or backs it up over, and the
// changes the user makes meanwhile still end in a file. Every route that writes the local or the
// sync file after such a start, as a table.
#include "StoreTestSupport.h"

#include "core/store/DocumentFile.h"
#include "core/store/QuitSave.h"

#include <new>

using namespace kv;
using namespace kv::test;

// Named, not anonymous: the suites of this folder build as one unit.
namespace refusedwrites {

namespace {

const QDateTime kDay(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
const QString kEntered = QStringLiteral("Entered after the refusal");

enum class Refusal
{
    TooLarge, // just past the bound (sparse: nothing of it is ever read)
    NoMemory, // a sound file whose decode runs out of memory, every time
};

enum class Route
{
    Save,        // the change's own save
    ReloadLocal, // "Reload" with no sync folder
    ConnectEmptyThenDisconnect,
    ConnectEmptyReloadThenDisconnect,
    ConnectFolderWithData, // the folder's document is taken, the change merged into it
};

struct Case
{
    const char* name;
    Refusal refusal;
    Route route;
};

const Case kCases[] = {
    {"save, too large", Refusal::TooLarge, Route::Save},
    {"save, no memory", Refusal::NoMemory, Route::Save},
    {"reload, too large", Refusal::TooLarge, Route::ReloadLocal},
    {"reload, no memory", Refusal::NoMemory, Route::ReloadLocal},
    {"connect an empty folder then disconnect, too large", Refusal::TooLarge, Route::ConnectEmptyThenDisconnect},
    {"connect an empty folder then disconnect, no memory", Refusal::NoMemory, Route::ConnectEmptyThenDisconnect},
    {"connect, reload from sync, disconnect, too large", Refusal::TooLarge, Route::ConnectEmptyReloadThenDisconnect},
    {"connect a folder with data, too large", Refusal::TooLarge, Route::ConnectFolderWithData},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

AppData documentWith(const QString& payee)
{
    AppData d;
    d.transactions = {makeTx(payee, kDay, 12)};
    d.fxRates.insert(QStringLiteral("USD"), 1);
    return d;
}

bool holdsPayee(const QString& path, const QString& payee)
{
    auto decoded = DataFile::decode(readFile(path));
    if (!decoded)
        return false;
    for (const Transaction& tx : decoded.value().data.transactions) {
        if (tx.payee == payee)
            return true;
    }
    return false;
}

class RefusedFile : public StoreFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        DocumentFile::setDecodeProbeForTesting({});
        StoreFixture::TearDown();
    }

    // The local data file, refused at start; what it holds, to compare with at the end.
    QByteArray makeRefused(Refusal refusal)
    {
        QDir().mkpath(dataDir());
        if (refusal == Refusal::TooLarge) {
            QFile file(localFile());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            EXPECT_TRUE(file.resize(DataFile::kMaxFileBytes + 1));
            return QByteArray();
        }
        writeFile(localFile(), DataFile::encode(documentWith(QStringLiteral("All the user has"))).value());
        DocumentFile::setDecodeProbeForTesting([this] {
            if (m_outOfMemory)
                throw std::bad_alloc();
        });
        return readFile(localFile());
    }

    bool m_outOfMemory = true;
};

} // namespace

TEST_P(RefusedFile, NoRouteReplacesItAndTheChangeEndsInAFile)
{
    const Case& c = GetParam();
    ScopedClock clock(kDay);
    const QByteArray original = makeRefused(c.refusal);
    const fileops::FileStamp before = fileops::stamp(localFile());
    auto store = makeStore();
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->endsWith(QStringLiteral("It will not be overwritten.")))
        << store->lastError()->toStdString();
    store->add(makeTx(kEntered, kDay, 3));
    const QString folder = syncDir();
    const QString synced = folder + QStringLiteral("/data.json");

    switch (c.route) {
    case Route::Save:
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
        ASSERT_TRUE(waitUntil([&] { return store->lastError()->startsWith(QStringLiteral("Save failed: ")); }));
        break;
    case Route::ReloadLocal:
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Reload failed: ")))
            << store->lastError()->toStdString();
        break;
    case Route::ConnectEmptyThenDisconnect:
    case Route::ConnectEmptyReloadThenDisconnect:
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
        ASSERT_EQ(store->syncFolder().folder().value_or(QString()), folder);
        if (c.route == Route::ConnectEmptyReloadThenDisconnect) {
            ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
        }
        ASSERT_TRUE(settle(*store));
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().disconnect(); }));
        ASSERT_TRUE(store->lastError().has_value());
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not disconnect sync folder: ")))
            << store->lastError()->toStdString();
        EXPECT_TRUE(store->lastError()->contains(QStringLiteral("so it was not replaced")))
            << store->lastError()->toStdString();
        // Still synced: the document goes on being saved where it is.
        EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder);
        break;
    case Route::ConnectFolderWithData:
        writeFile(synced, DataFile::encode(documentWith(QStringLiteral("From the other machine"))).value());
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
        ASSERT_EQ(store->syncFolder().folder().value_or(QString()), folder);
        ASSERT_TRUE(settle(*store));
        EXPECT_TRUE(holdsPayee(synced, QStringLiteral("From the other machine")));
        EXPECT_TRUE(holdsPayee(synced, kEntered)) << "the change made before connecting was dropped";
        break;
    }

    // However many saves follow, and quitting too.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Later"); });
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
    const QuitOutcome quit = store->saves().quit().finishNow();
    m_outOfMemory = false;

    EXPECT_EQ(fileops::stamp(localFile()), before) << "the refused file was replaced";
    if (c.refusal == Refusal::NoMemory) {
        EXPECT_EQ(readFile(localFile()), original);
    }
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files).isEmpty());

    // The change is in a file: the synced one, or one kept beside the refused file at quit.
    QStringList holding;
    const QStringList unsaved = QDir(dataDir()).entryList({QStringLiteral("data.json.unsaved-*")}, QDir::Files);
    for (const QString& name : unsaved) {
        if (holdsPayee(QDir(dataDir()).filePath(name), kEntered)) {
            holding << name;
        }
    }
    if (holdsPayee(synced, kEntered))
        holding << synced;
    EXPECT_EQ(holding.size(), 1) << "the change is in no file, or in several: " << holding.join(u' ').toStdString();
    EXPECT_EQ(quit.changesInNoFile, !unsaved.isEmpty());
    if (!unsaved.isEmpty()) {
        EXPECT_EQ(quit.keptIn, QDir(dataDir()).filePath(unsaved.first()));
        EXPECT_EQ(modeOf(quit.keptIn), 0600);
        EXPECT_TRUE(quit.message().contains(QDir::toNativeSeparators(quit.keptIn))) << quit.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RefusedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.name); });

// A data file past the bound in the sync folder, found at start: disconnecting leaves it as it is,
// and it is not copied over the readable local file either (its copy would take the local records'
// place, and every later save would fail on it): the route is refused and says why.
using RefusedSyncedFile = StoreFixture;

TEST_F(RefusedSyncedFile, NeitherItNorItsLocalCopyIsReplaced)
{
    const QString folder = syncDir();
    const QString synced = folder + QStringLiteral("/data.json");
    writeFile(localFile(), DataFile::encode(documentWith(QStringLiteral("Older local copy"))).value());
    const QByteArray local = readFile(localFile());
    {
        QFile file(synced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(DataFile::kMaxFileBytes + 1));
    }
    {
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    const fileops::FileStamp before = fileops::stamp(synced);
    auto store = makeStore();
    store->add(makeTx(kEntered, kDay, 3));
    // Were it copied, the copy would be 256 MB: the limits are only there to end a broken build.
    ASSERT_TRUE(runSync(
        *store, [&] { store->syncFolder().disconnect(); }, 120000));
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }, 120000));
    EXPECT_EQ(fileops::stamp(synced), before);
    EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder) << "disconnected all the same";
    EXPECT_EQ(readFile(localFile()), local) << "the local file was replaced";
    EXPECT_EQ(store->lastError().value_or(QString()).toStdString(),
              (QStringLiteral("Could not disconnect sync folder: “") + synced + QStringLiteral("” was not read (") +
               DataFile::tooLarge(DataFile::kMaxFileBytes + 1).description() +
               QStringLiteral("), so it was not copied over “") + localFile() + QStringLiteral("”."))
                  .toStdString());
    const QuitOutcome quit = store->saves().quit().finishNow();
    ASSERT_FALSE(quit.keptIn.isEmpty());
    EXPECT_TRUE(holdsPayee(quit.keptIn, kEntered));
}

// A file that did not decode is kept aside once, as data.json.unreadable-…: the save that replaces
// it does not copy the same bytes to data.json.bak as well (at 200 MB, twice the room for nothing).
using UnreadableKeptOnce = StoreFixture;

TEST_F(UnreadableKeptOnce, AsideButNotAlsoAsBak)
{
    const QByteArray unreadable = QByteArray("{\"transactions\": [") + QByteArray(4096, ' ');
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "found at start" : "found by a save");
        QDir(dataDir()).removeRecursively();
        std::unique_ptr<AppStore> store;
        if (atStart) {
            writeFile(localFile(), unreadable);
            store = makeStore();
        } else {
            store = makeStore();
            store->add(makeTx(QStringLiteral("First"), kDay));
            ASSERT_TRUE(settle(*store));
            writeFile(localFile(), unreadable); // another program leaves it so
        }
        store->add(makeTx(kEntered, kDay));
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
        ASSERT_TRUE(holdsPayee(localFile(), kEntered));
        const QStringList kept = QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(QDir(dataDir()).filePath(kept.first())), unreadable);
        EXPECT_NE(readFile(localFile() + QStringLiteral(".bak")), unreadable) << "kept twice";
    }
}

} // namespace refusedwrites
