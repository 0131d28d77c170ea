// A data file this program cannot read (past the size bound, a decode that runs out of memory, bytes
// that do not decode, not a regular file) and a readable one in the other folder: no route that moves
// or copies the data file between the local data folder and a sync folder puts the one in the
// other's place. Each route, with the unreadable file on either side, as a table; a route that cannot
// go on says why.
#include "FifoGuard.h"
#include "StoreTestSupport.h"

#include "core/store/DocumentFile.h"

#include <new>

using namespace kv;
using namespace kv::test;

// Named, not anonymous: the suites of this folder build as one unit.
namespace refusedmoves {

namespace {

const QDateTime kDay(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);

enum class Kind
{
    TooLarge,    // 258 MB, sparse: nothing of it is ever read
    NoMemory,    // sound bytes whose decode runs out of memory here
    Undecodable, // bytes cut off in the middle
    Fifo,        // not a regular file
};

enum class Side
{
    Synced, // the unreadable file is the sync folder's, the local one reads
    Local,  // the unreadable file is the local one, the sync folder's reads
};

enum class Route
{
    Disconnect,            // from a sync folder back to the local data folder, with a copy
    ConnectFolderWithData, // the folder's data file becomes the data file
    ConnectEmptyFolder,    // the document is written into the folder
    Reload,                // "Reload" of the data file where it is
};

enum class Outcome
{
    Refused,  // nothing moves, and the line says why
    Proceeds, // the route goes on without touching the unreadable file
};

struct Case
{
    const char* name;
    Route route;
    Side side;
    Kind kind;
    Outcome outcome;
};

const Case kCases[] = {
    {"disconnect, synced file too large", Route::Disconnect, Side::Synced, Kind::TooLarge, Outcome::Refused},
    {"disconnect, synced file out of memory", Route::Disconnect, Side::Synced, Kind::NoMemory, Outcome::Refused},
    {"disconnect, synced file a fifo", Route::Disconnect, Side::Synced, Kind::Fifo, Outcome::Refused},
    {"disconnect, local file too large", Route::Disconnect, Side::Local, Kind::TooLarge, Outcome::Refused},
    {"disconnect, local file out of memory", Route::Disconnect, Side::Local, Kind::NoMemory, Outcome::Refused},
    {"disconnect, local file undecodable", Route::Disconnect, Side::Local, Kind::Undecodable, Outcome::Refused},
    {"disconnect, local file a fifo", Route::Disconnect, Side::Local, Kind::Fifo, Outcome::Refused},
    {"reload from sync, too large", Route::Reload, Side::Synced, Kind::TooLarge, Outcome::Refused},
    {"reload from sync, out of memory", Route::Reload, Side::Synced, Kind::NoMemory, Outcome::Refused},
    {"reload from sync, a fifo", Route::Reload, Side::Synced, Kind::Fifo, Outcome::Refused},
    {"reload local, too large", Route::Reload, Side::Local, Kind::TooLarge, Outcome::Refused},
    {"reload local, a fifo", Route::Reload, Side::Local, Kind::Fifo, Outcome::Refused},
    {"connect a folder whose file is too large", Route::ConnectFolderWithData, Side::Synced, Kind::TooLarge,
     Outcome::Refused},
    {"connect a folder whose file runs out of memory", Route::ConnectFolderWithData, Side::Synced, Kind::NoMemory,
     Outcome::Refused},
    {"connect a folder whose file is a fifo", Route::ConnectFolderWithData, Side::Synced, Kind::Fifo, Outcome::Refused},
    {"connect a folder with data, local file too large", Route::ConnectFolderWithData, Side::Local, Kind::TooLarge,
     Outcome::Proceeds},
    {"connect a folder with data, local file a fifo", Route::ConnectFolderWithData, Side::Local, Kind::Fifo,
     Outcome::Proceeds},
    {"connect an empty folder, local file too large", Route::ConnectEmptyFolder, Side::Local, Kind::TooLarge,
     Outcome::Proceeds},
    {"connect an empty folder, local file a fifo", Route::ConnectEmptyFolder, Side::Local, Kind::Fifo,
     Outcome::Proceeds},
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

// What the line that refuses says of each kind of file.
QString reasonOf(Kind kind)
{
    switch (kind) {
    case Kind::TooLarge:
        return QStringLiteral("The data file is 258 MB, larger than the 256 MB Quorb reads.");
    case Kind::NoMemory:
        return QStringLiteral("not enough memory");
    case Kind::Undecodable:
        return QStringLiteral("The data file is not valid JSON");
    case Kind::Fifo:
        return QStringLiteral("“data.json” is not a regular file.");
    }
    return QString();
}

QString prefixOf(Route route)
{
    switch (route) {
    case Route::Disconnect:
        return QStringLiteral("Could not disconnect sync folder: ");
    case Route::ConnectFolderWithData:
    case Route::ConnectEmptyFolder:
        return QStringLiteral("Could not set sync folder: ");
    case Route::Reload:
        return QStringLiteral("Reload failed: ");
    }
    return QString();
}

class RefusedFileMoves : public StoreFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        DocumentFile::setDecodeProbeForTesting({});
        StoreFixture::TearDown();
    }

    void makeUnreadable(const QString& path, Kind kind)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        switch (kind) {
        case Kind::TooLarge: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(DataFile::kMaxFileBytes + (qint64(2) << 20)));
            break;
        }
        case Kind::NoMemory:
            writeFile(path, DataFile::encode(documentWith(QStringLiteral("Unread"))).value());
            break;
        case Kind::Undecodable:
            writeFile(path, QByteArray("{\"transactions\": [") + QByteArray(4096, ' '));
            break;
        case Kind::Fifo:
            m_fifo = std::make_unique<FifoGuard>(path);
            ASSERT_TRUE(m_fifo->made());
            break;
        }
    }

    static void runOutOfMemory()
    {
        DocumentFile::setDecodeProbeForTesting([] { throw std::bad_alloc(); });
    }

    static bool idle(AppStore& store)
    {
        return waitUntil([&] { return !store.saves().isSaving() && !store.saves().isScheduled(); }, 120000);
    }

    std::unique_ptr<FifoGuard> m_fifo;
};

} // namespace

TEST_P(RefusedFileMoves, NeitherFileTakesTheOthersPlace)
{
    const Case& c = GetParam();
    ScopedClock clock(kDay);
    const QString folder = syncDir();
    const QString synced = folder + QStringLiteral("/data.json");
    const QString unreadable = c.side == Side::Synced ? synced : localFile();
    const QString readable = c.side == Side::Synced ? localFile() : synced;
    const QString readablePayee = c.side == Side::Synced ? QStringLiteral("Local records") : QStringLiteral("Synced");
    // Disconnecting and reloading from sync start synced; the rest start from the local folder.
    const bool startsSynced = c.route == Route::Disconnect || (c.route == Route::Reload && c.side == Side::Synced);
    const bool unreadableAtStart = startsSynced == (c.side == Side::Synced);

    QDir().mkpath(dataDir());
    if (c.route != Route::ConnectEmptyFolder)
        writeFile(readable, DataFile::encode(documentWith(readablePayee)).value());
    makeUnreadable(unreadable, c.kind);
    if (startsSynced) {
        UserDefaults(defaultsFile()).setSyncDir(folder);
    }
    // A decode that runs out of memory is armed once the start has read the file it reads whole.
    if (c.kind == Kind::NoMemory && unreadableAtStart)
        runOutOfMemory();
    const fileops::FileStamp unreadableBefore = fileops::stamp(unreadable);
    auto store = makeStore();
    ASSERT_TRUE(idle(*store));
    if (c.kind == Kind::NoMemory && !unreadableAtStart)
        runOutOfMemory();
    const QByteArray readableBefore = readFile(readable);
    QStringList said;
    QObject::connect(store.get(), &AppStore::lastErrorChanged, store.get(),
                     [&] { said << store->lastError().value_or(QString()); });

    // Copying a file of 258 MB, as this route once did, takes a while: the limit only ends a broken build.
    const int limit = 120000;
    switch (c.route) {
    case Route::Disconnect:
        ASSERT_TRUE(runSync(
            *store, [&] { store->syncFolder().disconnect(); }, limit));
        break;
    case Route::ConnectFolderWithData:
    case Route::ConnectEmptyFolder:
        ASSERT_TRUE(runSync(
            *store, [&] { store->syncFolder().setFolder(folder); }, limit));
        break;
    case Route::Reload:
        ASSERT_TRUE(runSync(
            *store, [&] { store->syncFolder().reloadFromDisk(); }, limit));
        break;
    }
    ASSERT_TRUE(idle(*store));
    DocumentFile::setDecodeProbeForTesting({});

    EXPECT_EQ(fileops::stamp(unreadable), unreadableBefore) << "the unreadable file was replaced";
    if (c.outcome == Outcome::Refused) {
        const QString prefix = prefixOf(c.route);
        const auto line =
            std::find_if(said.cbegin(), said.cend(), [&](const QString& s) { return s.startsWith(prefix); });
        ASSERT_NE(line, said.cend()) << "nothing refused the route: " << said.join(u'|').toStdString();
        EXPECT_TRUE(line->contains(reasonOf(c.kind))) << line->toStdString();
        if (c.route == Route::Disconnect) {
            // Which file was not read, and what it was not put in place of.
            EXPECT_TRUE(line->contains(QStringLiteral("“") + unreadable + QStringLiteral("” was not read")))
                << line->toStdString();
            EXPECT_TRUE(
                line->endsWith(c.side == Side::Synced
                                   ? QStringLiteral("so it was not copied over “") + localFile() + QStringLiteral("”.")
                                   : QStringLiteral("so it was not replaced. Move it out of its folder, "
                                                    "then try again.")))
                << line->toStdString();
        }
        EXPECT_FALSE(store->syncFolder().status().has_value()) << store->syncFolder().status()->toStdString();
        EXPECT_EQ(store->syncFolder().folder().has_value(), startsSynced) << "the data file moved all the same";
        if (readable == localFile()) {
            EXPECT_EQ(readFile(readable), readableBefore) << "the readable file was replaced";
        }
    } else {
        EXPECT_TRUE(store->syncFolder().status().has_value()) << said.join(u'|').toStdString();
        EXPECT_EQ(store->syncFolder().folder().value_or(QString()), folder);
    }
    if (c.route != Route::ConnectEmptyFolder) {
        EXPECT_TRUE(holdsPayee(readable, readablePayee)) << "the readable file no longer holds its records";
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RefusedFileMoves, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.name); });

} // namespace refusedmoves
