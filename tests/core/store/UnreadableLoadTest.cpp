// A data file the store cannot read, because it is far too large or because reading it throws (an
// allocation that fails): every route that reads it ends, says why, and leaves the file as it is.
#include "StoreTestSupport.h"

#include "core/store/DocumentFile.h"

#include <new>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kUnreadDay(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);

enum class Fault
{
    TooLarge, // a sparse file of 3 GB: nothing of it is ever read
    Throws,   // a small, sound file whose decode throws std::bad_alloc
};

enum class Route
{
    StartUp, // the constructor reads the file before it returns
    StartUpInTheBackground,
    Reload,           // "Reload from sync"
    SyncFolderChosen, // a folder that already holds a data file
    SaveBeforeAMerge, // the save reads what another program left on disk
};

struct Case
{
    const char* name;
    Route route;
    Fault fault;
    QString message; // lastError once the route has ended
};

const QString kTooLarge = QStringLiteral("The data file is 3.0 GB, larger than the 256 MB Quorb reads.");

const Case kCases[] = {
    {"start-up, too large", Route::StartUp, Fault::TooLarge,
     kTooLarge + QStringLiteral(" It will not be overwritten.")},
    {"start-up, decode throws", Route::StartUp, Fault::Throws,
     QStringLiteral("The data file data.json could not be read (there was not enough memory). It will not be "
                    "overwritten.")},
    {"background start-up, too large", Route::StartUpInTheBackground, Fault::TooLarge,
     kTooLarge + QStringLiteral(" It will not be overwritten.")},
    {"background start-up, decode throws", Route::StartUpInTheBackground, Fault::Throws,
     QStringLiteral("The data file data.json could not be read (there was not enough memory). It will not be "
                    "overwritten.")},
    {"reload, too large", Route::Reload, Fault::TooLarge, QStringLiteral("Reload failed: ") + kTooLarge},
    {"reload, decode throws", Route::Reload, Fault::Throws,
     QStringLiteral("Reload failed: The data file could not be read (there was not enough memory).")},
    {"sync folder chosen, too large", Route::SyncFolderChosen, Fault::TooLarge,
     QStringLiteral("Could not set sync folder: ") + kTooLarge},
    {"sync folder chosen, decode throws", Route::SyncFolderChosen, Fault::Throws,
     QStringLiteral("Could not set sync folder: The data file could not be read (there was not enough memory).")},
    {"save before a merge, too large", Route::SaveBeforeAMerge, Fault::TooLarge,
     QStringLiteral("Save failed: ") + kTooLarge + QStringLiteral(" It was not replaced.")},
    {"save before a merge, decode throws", Route::SaveBeforeAMerge, Fault::Throws,
     QStringLiteral("Save failed: The data file could not be written (there was not enough memory).")},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

AppData soundDocument(const QString& payee)
{
    AppData d;
    d.transactions = {makeTx(payee, kUnreadDay, 12)};
    d.fxRates.insert(QStringLiteral("USD"), 1);
    return d;
}

class UnreadableFile : public StoreFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        DocumentFile::setDecodeProbeForTesting({});
        StoreFixture::TearDown();
    }

    // The faulty file at `path`; for a decode that throws, the probe is armed only now, so the
    // reads before it (a store's own start) go through.
    static void makeFaulty(const QString& path, Fault fault)
    {
        if (fault == Fault::TooLarge) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(qint64(3) << 30)); // sparse: no disk, no time
            return;
        }
        writeFile(path, DataFile::encode(soundDocument(QStringLiteral("On disk"))).value());
        DocumentFile::setDecodeProbeForTesting([] { throw std::bad_alloc(); });
    }

    // Every line the store shows from now on (a save that follows may add its own).
    static std::shared_ptr<QStringList> recordErrors(AppStore& store)
    {
        auto said = std::make_shared<QStringList>();
        if (store.lastError())
            said->append(*store.lastError());
        QObject::connect(&store, &AppStore::lastErrorChanged, &store,
                         [said, &store] { said->append(store.lastError().value_or(QString())); });
        return said;
    }
};

} // namespace

TEST_P(UnreadableFile, TheRouteEndsSaysWhyAndLeavesTheFileAsItIs)
{
    const Case& c = GetParam();
    ScopedClock clock(kUnreadDay);
    std::unique_ptr<AppStore> store;
    std::shared_ptr<QStringList> said;
    QString faulty = localFile();

    switch (c.route) {
    case Route::StartUp:
    case Route::StartUpInTheBackground: {
        QDir().mkpath(dataDir());
        makeFaulty(localFile(), c.fault);
        AppStore::Options o = options();
        o.loadInBackground = c.route == Route::StartUpInTheBackground;
        store = std::make_unique<AppStore>(o);
        said = recordErrors(*store);
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); })) << "still loading";
        break;
    }
    case Route::Reload:
        store = makeStore();
        ASSERT_TRUE(settle(*store));
        said = recordErrors(*store);
        makeFaulty(localFile(), c.fault);
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
        break;
    case Route::SyncFolderChosen:
        store = makeStore();
        ASSERT_TRUE(settle(*store));
        said = recordErrors(*store);
        faulty = syncDir() + QStringLiteral("/data.json");
        makeFaulty(faulty, c.fault);
        ASSERT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(syncDir()); }));
        EXPECT_FALSE(store->syncFolder().folder().has_value());
        break;
    case Route::SaveBeforeAMerge:
        store = makeStore();
        store->setData(soundDocument(QStringLiteral("In memory")));
        ASSERT_TRUE(settle(*store));
        said = recordErrors(*store);
        makeFaulty(localFile(), c.fault);
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ann"); });
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
        EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ann")); // kept until it can be saved
        break;
    }
    ASSERT_FALSE(said->isEmpty()) << "nothing said";
    EXPECT_EQ(said->constFirst(), c.message);

    // Nothing written since replaces it: not even after the next change.
    const fileops::FileStamp before = fileops::stamp(faulty);
    ASSERT_TRUE(before.exists);
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals.append(SavingsGoal()); });
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
    EXPECT_EQ(fileops::stamp(faulty), before);
    EXPECT_TRUE(QDir(QFileInfo(faulty).absolutePath())
                    .entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files)
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, UnreadableFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.name); });

// A file just past the bound is refused from its size, before any of it is read.
TEST(DataFileBound, RefusedJustPastTheBoundFromItsSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(DataFile::kMaxFileBytes + 1));
    file.close();
    const ReadDocument past = ReadDocument::read(path);
    ASSERT_TRUE(past.error.has_value());
    EXPECT_TRUE(past.tooLarge());
    EXPECT_EQ(past.error->description(),
              QStringLiteral("The data file is 257 MB, larger than the 256 MB Quorb reads."));
    EXPECT_TRUE(past.bytes.isEmpty());

    // The bounded read on its own, at a size that is cheap to read: at the bound it reads.
    const QString small = dir.filePath(QStringLiteral("small.json"));
    writeFile(small, QByteArray(1000, 'x'));
    qint64 size = 0;
    const auto atBound = fileops::readAll(small, 1000, &size);
    ASSERT_TRUE(atBound.ok());
    EXPECT_EQ(atBound.value(), QByteArray(1000, 'x'));
    const auto past1 = fileops::readAll(small, 999, &size);
    ASSERT_FALSE(past1.ok());
    EXPECT_EQ(past1.error().code, fileops::tooLargeCode);
    EXPECT_EQ(size, 1000);
}
