// The changes Quit keeps in a file of their own when the data file does not take them: only what
// changed since the document was last in a file, so the file stays within the size the program reads
// however large the document, and brought back at a later start as another device's changes are
// merged, so what was written meanwhile elsewhere is kept too.
#include "ScopedZone.h"
#include "StoreTestSupport.h"

#include "core/store/DocumentFile.h"
#include "core/store/KeptChanges.h"
#include "core/store/KeptChangesFile.h"
#include "core/store/KeptChangesService.h"
#include "core/store/QuitSave.h"

#include <QJsonDocument>
#include <QLocale>
#include <QLockFile>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kKeptDay = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
// When the first run quits.
const QDateTime kKeptQuitAt = QDateTime(QDate(2026, 3, 4), QTime(10, 15, 30), Qt::UTC);

Transaction txNamed(const QString& payee, double amount, int day)
{
    return makeTx(payee, kKeptDay.addDays(day), amount);
}

const Transaction* findPayee(const AppData& doc, const QString& payee)
{
    for (const Transaction& tx : doc.transactions) {
        if (tx.payee == payee)
            return &tx;
    }
    return nullptr;
}

const Transaction* findId(const AppData& doc, const QUuid& id)
{
    for (const Transaction& tx : doc.transactions) {
        if (tx.id == id)
            return &tx;
    }
    return nullptr;
}

// The document both runs start from: rent, the gym and the grocer, in dollars and euros.
AppData firstDocument()
{
    AppData doc;
    doc.transactions = {txNamed(QStringLiteral("Rent"), 1200, 2), txNamed(QStringLiteral("Gym"), 40, 1),
                        txNamed(QStringLiteral("Grocer"), 85, 0)};
    doc.settings.userName = QStringLiteral("Ama");
    doc.fxRates = {{QStringLiteral("USD"), 1.0}, {QStringLiteral("EUR"), 0.9}};
    return doc;
}

QList<KeptFile> findKept(AppStore& store)
{
    QList<KeptFile> found;
    bool answered = false;
    store.saves().keptChanges().find(&store, [&](QList<KeptFile> files) {
        found = files;
        answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return found;
}

Status bringIn(AppStore& store, const KeptFile& file)
{
    std::optional<Status> outcome;
    store.saves().keptChanges().bringIn(file, &store, [&](const Status& status) { outcome = status; });
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(Status(Error{QStringLiteral("test"), 1, QStringLiteral("no answer")}));
}

// The routes by which changes are in no file when the program quits.
enum class QuitRoute
{
    ReadOnlyDataFile, // every save of it fails
    LockHeldAtQuit,   // another writer holds data.json.lock past every wait
    FolderOfAnother,  // another running copy owns the local data folder: this one saves nothing
};

struct QuitRouteCase
{
    const char* name;
    QuitRoute route;
};

const QuitRouteCase kQuitRoutes[] = {
    {"a data file marked read-only", QuitRoute::ReadOnlyDataFile},
    {"the lock held by another writer at quit", QuitRoute::LockHeldAtQuit},
    {"a data folder another running copy owns", QuitRoute::FolderOfAnother},
};

class KeptChangesBroughtBack : public StoreFixture, public ::testing::WithParamInterface<QuitRouteCase>
{
};

} // namespace

// A change made here and kept at Quit, while another device changed the data file before the next
// start: brought back then, both are in the document and, once saved, in the data file; the kept
// file is removed and not offered again. Before, nothing at any later start mentioned the file.
TEST_P(KeptChangesBroughtBack, AtTheNextStartWhileAnotherDeviceChangedTheDataFileBothAreKept)
{
    const QuitRouteCase& c = GetParam();
    const AppData first = firstDocument();
    const QUuid rent = first.transactions.at(0).id;
    const QUuid gym = first.transactions.at(1).id;
    const QUuid grocer = first.transactions.at(2).id;
    writeFile(localFile(), DataFile::encode(first).value());

    QString keptPath;
    {
        const ScopedClock clock(kKeptQuitAt);
        std::unique_ptr<AppStore> owner;
        std::unique_ptr<QLockFile> otherWriter;
        if (c.route == QuitRoute::ReadOnlyDataFile)
            ::chmod(QFile::encodeName(localFile()).constData(), 0400);
        if (c.route == QuitRoute::FolderOfAnother) {
            owner = makeStore();
            ASSERT_TRUE(settle(*owner));
        }
        auto store = makeStore();
        if (c.route == QuitRoute::FolderOfAnother) {
            ASSERT_FALSE(store->saves().ownsInstance());
        }
        if (c.route == QuitRoute::LockHeldAtQuit) {
            ASSERT_TRUE(settle(*store));
            store->saves().file()->setLockWait(std::chrono::milliseconds(50));
            otherWriter = std::make_unique<QLockFile>(DocumentFile::lockFileIn(dataDir()));
            ASSERT_TRUE(otherWriter->tryLock(0));
        }
        Transaction renamed = *findId(store->data(), rent);
        renamed.payee = QStringLiteral("Rent (March)");
        ASSERT_EQ(store->update(renamed), RecordWrite::Written);
        store->deleteTransactions({gym});
        store->add(txNamed(QStringLiteral("Bakery"), 6, 3));
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ama K."); });
        store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("EUR")] = 0.92; });

        const QuitOutcome quit = store->saves().quit().finishNow();
        ASSERT_TRUE(quit.changesInNoFile);
        ASSERT_FALSE(quit.keptIn.isEmpty()) << quit.message().toStdString();
        EXPECT_EQ(quit.where, KeptWhere::BesideDataFile);
        EXPECT_EQ(QFileInfo(quit.keptIn).absolutePath(), QFileInfo(localFile()).absolutePath());
        EXPECT_EQ(QFileInfo(quit.keptIn).fileName(), QStringLiteral("data.json.unsaved-20260304-101530"));
        EXPECT_EQ(modeOf(quit.keptIn), 0600);
        keptPath = quit.keptIn;
    }
    EXPECT_EQ(decodeFile(localFile()), first) << "the data file changed";

    // Another device, through the sync service, before the next start: rent went up, the grocer
    // got a note, a cinema ticket came in, the income hint and a pound rate were set.
    ::chmod(QFile::encodeName(localFile()).constData(), 0600);
    AppData elsewhere = first;
    elsewhere.transactions[0].amount = 1250;
    elsewhere.transactions[2].note = QStringLiteral("weekly");
    elsewhere.transactions.prepend(txNamed(QStringLiteral("Cinema"), 12, 4));
    elsewhere.settings.monthlyIncomeHint = 4000;
    elsewhere.fxRates[QStringLiteral("GBP")] = 0.8;
    writeFile(localFile(), DataFile::encode(elsewhere).value());

    {
        auto store = makeStore();
        ASSERT_TRUE(settle(*store));
        const QList<KeptFile> found = findKept(*store);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().path, keptPath);
        EXPECT_EQ(found.first().keptAt, kKeptQuitAt);
        EXPECT_EQ(found.first().where, KeptWhere::BesideDataFile);
        const Status brought = bringIn(*store, found.first());
        ASSERT_TRUE(brought.ok()) << brought.error().description().toStdString();
        ASSERT_TRUE(settle(*store));

        for (const AppData& doc : {store->data(), decodeFile(localFile())}) {
            const Transaction* renamed = findId(doc, rent);
            ASSERT_NE(renamed, nullptr);
            EXPECT_EQ(renamed->payee, QStringLiteral("Rent (March)")); // here
            EXPECT_EQ(renamed->amount, 1250);                          // there
            EXPECT_EQ(findId(doc, gym), nullptr);                      // deleted here
            ASSERT_NE(findId(doc, grocer), nullptr);
            EXPECT_EQ(findId(doc, grocer)->note, QStringLiteral("weekly")); // there
            EXPECT_NE(findPayee(doc, QStringLiteral("Bakery")), nullptr);   // added here
            EXPECT_NE(findPayee(doc, QStringLiteral("Cinema")), nullptr);   // added there
            EXPECT_EQ(doc.transactions.size(), 4);
            EXPECT_EQ(doc.settings.userName, QStringLiteral("Ama K."));
            EXPECT_EQ(doc.settings.monthlyIncomeHint, 4000);
            EXPECT_EQ(doc.fxRates.value(QStringLiteral("EUR")), 0.92);
            EXPECT_EQ(doc.fxRates.value(QStringLiteral("GBP")), 0.8);
        }
        EXPECT_FALSE(QFileInfo::exists(keptPath)) << "the kept file is still there to be offered again";
    }
    auto later = makeStore();
    ASSERT_TRUE(settle(*later));
    EXPECT_TRUE(findKept(*later).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, KeptChangesBroughtBack, ::testing::ValuesIn(kQuitRoutes),
                         [](const ::testing::TestParamInfo<QuitRouteCase>& info) { return caseName(info.param.name); });

namespace {

// Both bounds lowered together, so a document near them is made in a moment.
struct BoundsNearby
{
    static constexpr qint64 kRead = qint64(2) << 20;
    BoundsNearby() { DataFile::setBoundsForTesting(kRead, kRead - (qint64(1) << 19)); }
    ~BoundsNearby() { DataFile::setBoundsForTesting(0, 0); }
    BoundsNearby(const BoundsNearby&) = delete;
    BoundsNearby& operator=(const BoundsNearby&) = delete;
};

// A document whose bytes, as `layout` writes them, are exactly `target` long: ledger rows, added in
// batches sized from what a row takes, the first one's note filling what is left.
AppData documentOfSize(qint64 target, const std::function<QByteArray(const AppData&)>& layout)
{
    AppData doc;
    doc.fxRates = {{QStringLiteral("USD"), 1.0}};
    doc.transactions.append(txNamed(QStringLiteral("Filler"), 1, 0));
    const auto addRows = [&doc](qint64 count) {
        for (qint64 i = 0; i < count; ++i) {
            const int row = int(doc.transactions.size());
            Transaction tx = txNamed(QStringLiteral("Payee %1").arg(row), row % 97 + 1, row % 300);
            tx.note = QStringLiteral("Note of row %1 with a few words in it").arg(row);
            doc.transactions.append(tx);
        }
    };
    constexpr qint64 kLeftForTheNote = 600;
    const qint64 empty = layout(doc).size();
    addRows(1000);
    const qint64 perRow = (layout(doc).size() - empty) / 1000 + 1;
    for (qint64 size = layout(doc).size(); size < target - kLeftForTheNote - perRow; size = layout(doc).size())
        addRows(std::max<qint64>(1, (target - kLeftForTheNote - size) / perRow));
    while (layout(doc).size() > target - kLeftForTheNote)
        doc.transactions.removeLast();
    const qint64 left = target - layout(doc).size();
    doc.transactions[0].note = QString(int(left), QLatin1Char('x'));
    return doc;
}

QByteArray compactLayout(const AppData& doc)
{
    return QJsonDocument(DataFile::toJsonObject(doc).value()).toJson(QJsonDocument::Compact);
}

QByteArray ownLayout(const AppData& doc)
{
    return DataFile::encode(doc).value();
}

} // namespace

using KeptNearTheBound = StoreFixture;

// A data file the program reads but cannot save in its own layout (one another tool wrote compactly,
// just under the bound; one of this layout 200 bytes under it, which the next transaction passes):
// every save fails, rightly, and at Quit the change is kept. Kept whole, the document was past the
// bound and no program read it back; kept as what changed, it is a few kilobytes, and the next start
// reads it back and brings the change in.
TEST_F(KeptNearTheBound, AKeptFileFromADocumentNearTheBoundIsReadBackAtTheNextStart)
{
    const BoundsNearby lowered;
    const struct
    {
        const char* name;
        qint64 fileBytes;
        std::function<QByteArray(const AppData&)> layout;
    } cases[] = {
        {"a compact file another tool wrote, 0.5% under the bound", BoundsNearby::kRead * 995 / 1000, compactLayout},
        {"a file of this layout 200 bytes under the bound", BoundsNearby::kRead - 200, ownLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataDir()).removeRecursively();
        const AppData doc = documentOfSize(c.fileBytes, c.layout);
        writeFile(localFile(), c.layout(doc));
        ASSERT_EQ(QFileInfo(localFile()).size(), c.fileBytes);
        const QUuid edited = doc.transactions.at(5).id;
        {
            auto store = makeStore();
            ASSERT_EQ(store->data().transactions.size(), doc.transactions.size());
            Transaction tx = *findId(store->data(), edited);
            tx.payee = QStringLiteral("Edited near the bound");
            ASSERT_EQ(store->update(tx), RecordWrite::Written);
            store->add(txNamed(QStringLiteral("Added near the bound"), 7, 1));
            ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
            ASSERT_TRUE(store->saves().lastFailure().has_value()) << "the save was not refused";

            const QuitOutcome quit = store->saves().quit().finishNow();
            ASSERT_FALSE(quit.keptIn.isEmpty()) << quit.message().toStdString();
            EXPECT_LE(QFileInfo(quit.keptIn).size(), DataFile::maxFileBytes());
            const auto read = KeptChangesFile::read(quit.keptIn);
            ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        }
        EXPECT_EQ(QFileInfo(localFile()).size(), c.fileBytes);

        auto store = makeStore();
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving(); }));
        const QList<KeptFile> found = findKept(*store);
        ASSERT_EQ(found.size(), 1);
        const Status brought = bringIn(*store, found.first());
        ASSERT_TRUE(brought.ok()) << brought.error().description().toStdString();
        ASSERT_NE(findId(store->data(), edited), nullptr);
        EXPECT_EQ(findId(store->data(), edited)->payee, QStringLiteral("Edited near the bound"));
        EXPECT_NE(findPayee(store->data(), QStringLiteral("Added near the bound")), nullptr);
        EXPECT_EQ(store->data().transactions.size(), doc.transactions.size() + 1);
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().isScheduled(); }));
    }
}

namespace {

// One document as it was in the file, as it is here and as another device left it.
struct MergeCase
{
    const char* name;
    std::function<void(AppData&)> here;
    std::function<void(AppData&)> there;
    bool setInBulk; // the change here is a category set in bulk for the first transaction
    std::function<void(const AppData& merged, const AppData& file)> check;
};

Transaction& firstTx(AppData& doc)
{
    return doc.transactions.first();
}

} // namespace

// Written, read back and brought into the other side's document: records matched by id, a record
// changed on one side takes that side, changed on both it merges field by field (here winning only a
// field both changed), additions and deletions of both sides are kept, a category set in bulk loses
// to a deletion, and settings and rates merge key by key.
TEST(KeptChangesMerge, MergeAsAnotherDevicesChangesAre)
{
    const MergeCase cases[] = {
        {"changed here only",
         [](AppData& d) { firstTx(d).payee = QStringLiteral("Here"); },
         {},
         false,
         [](const AppData& m, const AppData&) { EXPECT_EQ(m.transactions.first().payee, QStringLiteral("Here")); }},
        {"changed there only",
         {},
         [](AppData& d) { firstTx(d).payee = QStringLiteral("There"); },
         false,
         [](const AppData& m, const AppData&) { EXPECT_EQ(m.transactions.first().payee, QStringLiteral("There")); }},
        {"other fields on each side", [](AppData& d) { firstTx(d).payee = QStringLiteral("Here"); },
         [](AppData& d) { firstTx(d).note = QStringLiteral("There"); }, false,
         [](const AppData& m, const AppData&) {
             EXPECT_EQ(m.transactions.first().payee, QStringLiteral("Here"));
             EXPECT_EQ(m.transactions.first().note, QStringLiteral("There"));
         }},
        {"the same field on both sides", [](AppData& d) { firstTx(d).payee = QStringLiteral("Here"); },
         [](AppData& d) { firstTx(d).payee = QStringLiteral("There"); }, false,
         [](const AppData& m, const AppData&) { EXPECT_EQ(m.transactions.first().payee, QStringLiteral("Here")); }},
        {"deleted here, untouched there",
         [](AppData& d) { d.transactions.removeFirst(); },
         {},
         false,
         [](const AppData& m, const AppData& f) { EXPECT_EQ(findId(m, f.transactions.first().id), nullptr); }},
        {"deleted here, changed there", [](AppData& d) { d.transactions.removeFirst(); },
         [](AppData& d) { firstTx(d).note = QStringLiteral("There"); }, false,
         [](const AppData& m, const AppData& f) {
             ASSERT_NE(findId(m, f.transactions.first().id), nullptr);
             EXPECT_EQ(findId(m, f.transactions.first().id)->note, QStringLiteral("There"));
         }},
        {"changed here, deleted there", [](AppData& d) { firstTx(d).note = QStringLiteral("Here"); },
         [](AppData& d) { d.transactions.removeFirst(); }, false,
         [](const AppData& m, const AppData& f) {
             ASSERT_NE(findId(m, f.transactions.first().id), nullptr);
             EXPECT_EQ(findId(m, f.transactions.first().id)->note, QStringLiteral("Here"));
         }},
        {"a category set in bulk here, deleted there",
         [](AppData& d) { firstTx(d).category = QStringLiteral("Groceries"); },
         [](AppData& d) { d.transactions.removeFirst(); }, true,
         [](const AppData& m, const AppData& f) { EXPECT_EQ(findId(m, f.transactions.first().id), nullptr); }},
        {"added on both sides", [](AppData& d) { d.transactions.append(txNamed(QStringLiteral("Here"), 3, 5)); },
         [](AppData& d) { d.transactions.append(txNamed(QStringLiteral("There"), 4, 6)); }, false,
         [](const AppData& m, const AppData& f) {
             EXPECT_NE(findPayee(m, QStringLiteral("Here")), nullptr);
             EXPECT_NE(findPayee(m, QStringLiteral("There")), nullptr);
             EXPECT_EQ(m.transactions.size(), f.transactions.size() + 2);
         }},
        {"settings and rates, a key on each side",
         [](AppData& d) {
             d.settings.userName = QStringLiteral("Here");
             d.fxRates[QStringLiteral("EUR")] = 0.95;
         },
         [](AppData& d) {
             d.settings.monthlyIncomeHint = 4000;
             d.fxRates[QStringLiteral("GBP")] = 0.8;
         },
         false,
         [](const AppData& m, const AppData&) {
             EXPECT_EQ(m.settings.userName, QStringLiteral("Here"));
             EXPECT_EQ(m.settings.monthlyIncomeHint, 4000);
             EXPECT_EQ(m.fxRates.value(QStringLiteral("EUR")), 0.95);
             EXPECT_EQ(m.fxRates.value(QStringLiteral("GBP")), 0.8);
         }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AppData file = firstDocument();
        AppData here = file;
        AppData there = file;
        if (c.here)
            c.here(here);
        if (c.there)
            c.there(there);
        DerivedInBulk derived;
        if (c.setInBulk)
            derived.mark(here.transactions.first(), 1);

        KeptChanges kept = KeptChanges::between(&file, here, derived);
        kept.keptAt = kKeptQuitAt;
        kept.dataFile = QStringLiteral("/data/data.json");
        kept.dataDirectory = QStringLiteral("/data");
        // Only what changed is kept.
        EXPECT_LE(kept.now.transactions.size() + kept.base.transactions.size(), 2);
        const auto bytes = KeptChangesFile::encode(kept);
        ASSERT_TRUE(bytes.ok());
        const auto read = KeptChangesFile::decode(bytes.value());
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        EXPECT_EQ(read.value().keptAt, kKeptQuitAt);
        EXPECT_EQ(read.value().dataDirectory, QStringLiteral("/data"));
        EXPECT_EQ(read.value().derivedInBulk, kept.derivedInBulk);
        const auto merged = read.value().bringInto(there);
        ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
        c.check(merged.value(), file);
        // Everything neither side touched is as it was.
        EXPECT_EQ(findId(merged.value(), file.transactions.at(1).id) != nullptr, true);
    }
}

// A file an older version kept whole (the document, without what the file held then) is brought in
// against nothing known: its records and settings win where they differ, records only the data file
// has stay, and it deletes nothing.
TEST(KeptChangesMerge, AFileKeptWholeByAnOlderVersionIsBroughtInWithoutDeletingAnything)
{
    const AppData file = firstDocument();
    AppData keptWhole = file;
    keptWhole.transactions.removeLast(); // deleted before that Quit: no one can tell now
    keptWhole.transactions.first().payee = QStringLiteral("Kept");
    keptWhole.transactions.append(txNamed(QStringLiteral("Added then"), 2, 6));
    keptWhole.settings.userName = QStringLiteral("Kept name");
    AppData there = file;
    there.transactions.append(txNamed(QStringLiteral("Added since"), 3, 7));
    there.settings.monthlyIncomeHint = 2500;

    const auto read = KeptChangesFile::decode(DataFile::encode(keptWhole).value());
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    const auto merged = read.value().bringInto(there);
    ASSERT_TRUE(merged.ok());
    const AppData& m = merged.value();
    EXPECT_EQ(findId(m, file.transactions.first().id)->payee, QStringLiteral("Kept"));
    EXPECT_NE(findId(m, file.transactions.last().id), nullptr);
    EXPECT_NE(findPayee(m, QStringLiteral("Added then")), nullptr);
    EXPECT_NE(findPayee(m, QStringLiteral("Added since")), nullptr);
    EXPECT_EQ(m.settings.userName, QStringLiteral("Kept name"));
    EXPECT_EQ(m.settings.monthlyIncomeHint, 2500);
}

// A kept file that does not read cleanly is refused whole: a record left out of it would read as a
// deletion.
TEST(KeptChangesMerge, AFileThatDoesNotReadCleanlyIsRefused)
{
    const AppData file = firstDocument();
    AppData here = file;
    here.transactions.removeFirst();
    KeptChanges kept = KeptChanges::between(&file, here, DerivedInBulk());
    QByteArray bytes = KeptChangesFile::encode(kept).value();
    // The base's record of the deleted transaction, made unreadable.
    const QByteArray amount = "\"amount\" : 1200";
    ASSERT_TRUE(bytes.contains(amount));
    bytes.replace(amount, "\"amount\" : \"lots\"");
    const auto read = KeptChangesFile::decode(bytes);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().description().startsWith(QStringLiteral("The kept changes could not be read")))
        << read.error().description().toStdString();
}

using KeptFilesFound = StoreFixture;

// Kept files are found where Quit writes them: beside the data file, in the local data folder and in
// the home folder, oldest first; one in the home folder that another local data folder kept is not
// this copy's, and names Quit does not write are passed over.
TEST_F(KeptFilesFound, WhereQuitKeepsThemOldestFirst)
{
    const QString home = tmp.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const ScopedEnv homeVar("HOME", home.toUtf8());
    const QString folder = syncDir();
    const QString dataFile = folder + QStringLiteral("/data.json");
    const auto keep = [&](const QDateTime& at, const QString& in, const QString& keptBy) {
        KeptChanges kept;
        kept.now.settings.userName = at.toString(Qt::ISODate);
        kept.keptAt = at;
        kept.dataDirectory = keptBy;
        QString path = QDir(in).filePath(unsaved::fileName(QStringLiteral("data.json"), at));
        writeFile(path, KeptChangesFile::encode(kept).value());
        return path;
    };
    const QString beside = keep(kKeptQuitAt.addDays(2), folder, dataDir());
    const QString local = keep(kKeptQuitAt, dataDir(), dataDir());
    const QString inHome = keep(kKeptQuitAt.addDays(1), home, dataDir());
    keep(kKeptQuitAt.addDays(3), home, tmp.filePath(QStringLiteral("another/Kestrelvault")));
    writeFile(QDir(folder).filePath(QStringLiteral("data.json.unsaved-notes.txt")), "not a kept file");
    writeFile(QDir(home).filePath(QStringLiteral("data.json.unreadable-20260301-101010")), "kept aside");

    const QList<KeptFile> found = unsaved::find(dataFile, dataDir());
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).path, local);
    EXPECT_EQ(found.at(0).where, KeptWhere::LocalDataFolder);
    EXPECT_EQ(found.at(0).keptAt, kKeptQuitAt);
    EXPECT_EQ(found.at(1).path, inHome);
    EXPECT_EQ(found.at(1).where, KeptWhere::HomeFolder);
    EXPECT_EQ(found.at(2).path, beside);
    EXPECT_EQ(found.at(2).where, KeptWhere::BesideDataFile);
}

// What the user reads: the Quit alert's title says where the changes went, the start's question says
// when they were kept and where.
TEST(KeptChangesTexts, TheTitleSaysWhereAndTheOfferWhen)
{
    const ScopedZone zone("Europe/Berlin");
    const ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const struct
    {
        KeptWhere where;
        const char* title;
    } titles[] = {
        {KeptWhere::BesideDataFile, "Changes Kept Beside the Data File"},
        {KeptWhere::LocalDataFolder, "Changes Kept in the Local Data Folder"},
        {KeptWhere::HomeFolder, "Changes Kept in the Home Folder"},
    };
    for (const auto& t : titles) {
        QuitOutcome outcome;
        outcome.changesInNoFile = true;
        outcome.keptIn = QStringLiteral("/somewhere/data.json.unsaved-20260304-111530");
        outcome.where = t.where;
        EXPECT_EQ(outcome.title(), QString::fromUtf8(t.title));
    }
    QuitOutcome lost;
    lost.changesInNoFile = true;
    EXPECT_EQ(lost.title(), QStringLiteral("Your latest changes could not be saved"));

    KeptFile file;
    file.path = QStringLiteral("/home/ama/data.json.unsaved-20260304-111530");
    file.keptAt = kKeptQuitAt;
    EXPECT_EQ(unsaved::offerMessage(file),
              QStringLiteral("When Quorb quit on 4 Mar 2026, 11:15, your latest changes could not be saved to the data "
                             "file and were kept in “/home/ama/data.json.unsaved-20260304-111530”. Bring them into "
                             "your data now? What was changed since, here or on another device, stays as well. If you "
                             "leave them, Quorb asks again at its next start."));
}
