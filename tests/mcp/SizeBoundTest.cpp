// The data file's size bounds, held by both programs on every road that grows the document: an
// import of any kind or a QuorbMCP addition that would pass the size both keep changes nothing and
// says the size; a single edit (a Quick Add) is saved; whatever either writes, both read at the next
// start. The bounds are lowered together in both programs (the test seams) so a document of a few
// megabytes reaches them; the constants themselves are held equal here.
#include "DataFile.h"
#include "McpTestSupport.h"
#include "StoreTestSupport.h"

#include "core/contacts/ContactLists.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/ledgerio/LedgerImportExport.h"
#include "core/store/GoogleContactsService.h"

#include <QJsonDocument>

#include <functional>

namespace {

using kv::AppData;
using kv::AppStore;
using kv::Contact;
using kv::DataFile;
using kv::Transaction;
using kv::test::readFile;
using kv::test::waitUntil;

// Both programs' bounds are the same figures, whatever either side changes.
static_assert(DataFile::kMaxFileBytes == kv::mcp::kMaxDataFileBytes, "both programs read the same files");
static_assert(DataFile::kKeepFileBytes == kv::mcp::kKeepDataFileBytes, "both programs keep the same size");

constexpr qint64 kMB = qint64(1) << 20;
// The lowered bounds: whole megabytes, so the sentences name them as the real ones are named.
constexpr qint64 kRead = 4 * kMB;
constexpr qint64 kKeep = 3 * kMB;

// Lowers both programs' bounds for one test and puts the constants back.
class ScopedBounds
{
public:
    ScopedBounds(qint64 read, qint64 keep)
    {
        DataFile::setBoundsForTesting(read, keep);
        kv::mcp::setDataFileBoundsForTesting(read, keep);
    }
    ~ScopedBounds()
    {
        DataFile::setBoundsForTesting(0, 0);
        kv::mcp::setDataFileBoundsForTesting(0, 0);
    }
    ScopedBounds(const ScopedBounds&) = delete;
    ScopedBounds& operator=(const ScopedBounds&) = delete;
};

Transaction ledgerRow(int i)
{
    Transaction tx = kv::test::makeTx(QStringLiteral("Payee %1").arg(i),
                                      QDateTime(QDate(2026, 1, 1), QTime(), Qt::UTC).addSecs(-3600 * qint64(i)), 12.5);
    tx.category = QStringLiteral("Food");
    tx.note = QStringLiteral("Lunch with the team");
    return tx;
}

// A document the application wrote, `slack` bytes below `target`: rows, then one note that takes up
// the rest to the byte.
QByteArray documentBelow(qint64 target, qint64 slack)
{
    AppData doc;
    doc.settings.baseCurrency = QStringLiteral("USD");
    const qint64 rowBytes = DataFile::listedBytes(QList<Transaction>{ledgerRow(0)});
    const qint64 empty = DataFile::encode(doc).value().size();
    const int rows = int((target - slack - empty - 2000) / rowBytes);
    for (int i = 0; i < rows; ++i)
        doc.transactions.append(ledgerRow(i));
    qint64 base = DataFile::encode(doc).value().size();
    while (target - slack - base > 3000) {
        doc.transactions.append(ledgerRow(int(doc.transactions.size())));
        base = DataFile::encode(doc).value().size();
    }
    const qint64 pad = target - slack - base;
    EXPECT_GT(pad, 0);
    EXPECT_LT(pad, 3900);
    doc.transactions.last().note += QString(pad, u'x');
    QByteArray bytes = DataFile::encode(doc).value();
    EXPECT_EQ(bytes.size(), target - slack);
    return bytes;
}

QByteArray csvOf(int rows)
{
    QByteArray csv = "Date,Payee,Amount\n";
    for (int i = 0; i < rows; ++i)
        csv += "2026-06-10,Imported " + QByteArray::number(i) + ",3." + QByteArray::number(i % 10) + "\n";
    return csv;
}

QByteArray vcardOf(int cards)
{
    QByteArray bytes;
    for (int i = 0; i < cards; ++i)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Card " + QByteArray::number(i) + "\r\nEMAIL:card" +
                 QByteArray::number(i) + "@example.org\r\nEND:VCARD\r\n";
    return bytes;
}

class SizeBounds : public kv::test::StoreFixture
{
public:
    using kv::test::StoreFixture::tmp;

protected:
    ScopedBounds bounds{kRead, kKeep};

public:
    kv::mcp::McpTools mcp{[this] { return localFile(); }, kv::mcp::test::pinnedTime()};

protected:
    // A fresh start of each program reads the file whole.
    void expectBothRead(int transactions)
    {
        const qint64 size = QFileInfo(localFile()).size();
        EXPECT_LE(size, kRead);
        std::unique_ptr<AppStore> next = makeStore();
        EXPECT_EQ(next->lastError(), std::nullopt);
        EXPECT_EQ(next->data().transactions.size(), transactions);
        const kv::mcp::LoadedData loaded = kv::mcp::loadDataFile(localFile());
        EXPECT_EQ(loaded.state, kv::mcp::LoadState::Loaded) << loaded.problem.toStdString();
        EXPECT_TRUE(mcp.overview().ok());
    }
};

struct GrowthRoute
{
    const char* name;
    // Brings `count` records in by the route; the text the user is shown (a summary, a status, a
    // sheet's error line, the tool's answer).
    std::function<QString(SizeBounds&, AppStore&, int count)> grow;
    bool contacts = false; // it adds contacts, not transactions
    // How far below the bound the refused batch starts, and how large it is: an import is one
    // operation of many records, a QuorbMCP addition one of one.
    qint64 slack = qint64(64) * 1024;
    int many = 400;
};

QString ledgerFile(SizeBounds& fixture, AppStore& store, int count, const QString& folder)
{
    const QString path = folder + QStringLiteral("/bank.csv");
    kv::test::writeFile(path, csvOf(count));
    (void)fixture;
    // What the ledger's file menu does: the file read and made ready on a worker, then committed.
    auto prepared = kv::ledgerio::readForIngest(kv::ledgerio::FileKind::Csv, path, store.data());
    EXPECT_TRUE(prepared.ok());
    const auto outcome = kv::importpipeline::commitIngest(store, std::move(prepared.value()));
    return kv::importpipeline::ingestSummary(outcome, QStringLiteral("bank.csv"), false);
}

QList<Transaction> incoming(int count)
{
    QList<Transaction> out;
    for (int i = 0; i < count; ++i) {
        Transaction tx =
            kv::test::makeTx(QStringLiteral("Statement %1").arg(i), QDateTime(QDate(2026, 6, 1), QTime(), Qt::UTC), 4);
        out.append(tx);
    }
    return out;
}

QString contactsFile(AppStore& store, int count, const QString& folder)
{
    const QString path = folder + QStringLiteral("/people.vcf");
    kv::test::writeFile(path, vcardOf(count));
    bool done = false;
    store.google().importContactsFile(path, [&done] { done = true; });
    EXPECT_TRUE(kv::test::waitUntil([&done] { return done; }));
    return store.google().status().value_or(QString());
}

QString mcpAdditions(SizeBounds& fixture, int count)
{
    QString last;
    for (int i = 0; i < count; ++i) {
        const auto added = fixture.mcp.addTransaction(
            kv::mcp::test::json(R"({"amount":5,"payee":"Added by a client","note":"From the assistant"})"));
        last = added.ok() ? added.value() : added.error();
        if (!added.ok())
            break;
    }
    return last;
}

const GrowthRoute kRoutes[] = {
    {"ledger file import", [](SizeBounds& f, AppStore& s, int n) { return ledgerFile(f, s, n, f.tmp.path()); }},
    {"statement import",
     [](SizeBounds&, AppStore& s, int n) {
         const auto outcome = kv::importpipeline::commitStatement(
             s, kv::importpipeline::buildRows(s.data(), incoming(n), false), std::nullopt);
         return outcome.summary;
     }},
    {"import assistant",
     [](SizeBounds&, AppStore& s, int n) { return kv::importpipeline::commitAssistant(s, {}, incoming(n)).summary; }},
    {"contacts file", [](SizeBounds& f, AppStore& s, int n) { return contactsFile(s, n, f.tmp.path()); }, true,
     qint64(64) * 1024, 1500},
    {"QuorbMCP add_transaction", [](SizeBounds& f, AppStore&, int n) { return mcpAdditions(f, n); }, false, 100, 1},
};

} // namespace

// The figures themselves: the read bound leaves room above the keep bound for single edits, and
// QuorbMCP's are the application's.
TEST(SizeBoundFigures, BothProgramsHoldTheSameBounds)
{
    EXPECT_EQ(DataFile::maxFileBytes(), kv::mcp::maxDataFileBytes());
    EXPECT_EQ(DataFile::keepFileBytes(), kv::mcp::keepDataFileBytes());
    EXPECT_EQ(DataFile::keepFileBytes(), qint64(240) << 20);
    EXPECT_GE(DataFile::maxFileBytes() - DataFile::keepFileBytes(), qint64(16) << 20);
}

// Each road that brings records in: from just below the bound, a batch that would pass it changes
// nothing and says the size it would reach; one that fits goes in and is saved, and both programs
// read the file at the next start.
TEST_F(SizeBounds, EveryGrowthRoadStopsAtTheKeepBound)
{
    for (const GrowthRoute& route : kRoutes) {
        SCOPED_TRACE(route.name);
        // Past the bound: nothing at all goes in, and the user is told the size it would reach.
        const QByteArray nearBound = documentBelow(kKeep, route.slack);
        kv::test::writeFile(localFile(), nearBound);
        const int stored = int(DataFile::decode(nearBound).value().data.transactions.size());
        {
            std::unique_ptr<AppStore> store = makeStore();
            ASSERT_EQ(store->lastError(), std::nullopt);
            const QString refused = route.grow(*this, *store, route.many);
            EXPECT_TRUE(refused.contains(QStringLiteral("4 MB, larger than the 3 MB Quorb keeps")))
                << refused.toStdString();
            EXPECT_EQ(store->data().transactions.size(), stored);
            EXPECT_TRUE(store->data().contacts.isEmpty());
            ASSERT_TRUE(settle(*store));
            const AppData onDisk = DataFile::decode(readFile(localFile())).value().data;
            EXPECT_EQ(onDisk.transactions.size(), stored);
            EXPECT_TRUE(onDisk.contacts.isEmpty());
        }

        // Within it: they go in, are saved, and both programs read them at the next start.
        const QByteArray below = documentBelow(kKeep, qint64(64) * 1024);
        kv::test::writeFile(localFile(), below);
        const int before = int(DataFile::decode(below).value().data.transactions.size());
        {
            std::unique_ptr<AppStore> store = makeStore();
            const QString added = route.grow(*this, *store, 20);
            EXPECT_FALSE(added.contains(QStringLiteral("Quorb keeps"))) << added.toStdString();
            ASSERT_TRUE(settle(*store));
            EXPECT_EQ(store->lastError(), std::nullopt);
        }
        expectBothRead(before + (route.contacts ? 0 : 20));
        if (route.contacts) {
            EXPECT_EQ(DataFile::decode(readFile(localFile())).value().data.contacts.size(), 20);
        }
    }
}

// A Quick Add on a document at the bound is saved (single edits are what the room above it is for);
// after it no import fits, QuorbMCP adds nothing, and both programs read the file at the next start.
TEST_F(SizeBounds, AQuickAddAtTheBoundIsSavedAndReadByBoth)
{
    const QByteArray start = documentBelow(kKeep, 200);
    kv::test::writeFile(localFile(), start);
    const int stored = int(DataFile::decode(start).value().data.transactions.size());
    {
        std::unique_ptr<AppStore> store = makeStore();
        Transaction quick =
            kv::test::makeTx(QStringLiteral("Corner shop"), QDateTime(QDate(2026, 6, 9), QTime(), Qt::UTC));
        quick.note = QString(4000, u'q'); // the longest note a field takes
        store->add(quick);
        ASSERT_TRUE(settle(*store));
        EXPECT_EQ(store->lastError(), std::nullopt);
        EXPECT_GT(QFileInfo(localFile()).size(), kKeep);

        const QString refused = ledgerFile(*this, *store, 1, tmp.path());
        EXPECT_TRUE(refused.startsWith(QStringLiteral("This would make the data file about 4 MB, larger than the 3 MB "
                                                      "Quorb keeps, so nothing was added.")))
            << refused.toStdString();
        EXPECT_EQ(store->data().transactions.size(), stored + 1);
    }
    const QByteArray saved = readFile(localFile());
    const auto client = mcp.addTransaction(kv::mcp::test::json(R"({"amount":5,"payee":"P"})"));
    ASSERT_FALSE(client.ok());
    EXPECT_EQ(client.error(), QStringLiteral("The data file would be 4 MB, larger than the 3 MB Quorb keeps, so it "
                                             "was left as it was."));
    EXPECT_EQ(readFile(localFile()), saved);
    // Changing a record in place is no addition: it is written.
    expectBothRead(stored + 1);
}

// A file another tool laid out more tightly is measured as a save will write it: an import that
// would take the saved file past the bound is refused, though the file on disk is well within it.
TEST_F(SizeBounds, AFileInAnotherLayoutIsMeasuredAsASaveWillWriteIt)
{
    const QByteArray ours = documentBelow(kKeep, qint64(16) * 1024);
    const QByteArray compact = QJsonDocument::fromJson(ours).toJson(QJsonDocument::Compact);
    ASSERT_LT(compact.size(), kKeep - kMB / 2);
    kv::test::writeFile(localFile(), compact);
    std::unique_ptr<AppStore> store = makeStore();
    ASSERT_EQ(store->lastError(), std::nullopt);
    const int stored = int(store->data().transactions.size());
    const QString refused = ledgerFile(*this, *store, 60, tmp.path());
    EXPECT_EQ(refused, QStringLiteral("This would make the data file about 4 MB, larger than the 3 MB Quorb keeps, "
                                      "so nothing was added."));
    EXPECT_EQ(store->data().transactions.size(), stored);
}

// A save whose file would pass what both programs read writes nothing and says the size; the file
// on disk, its .bak and the day's copy stay readable, and the changes stay in the program.
TEST_F(SizeBounds, ASavePastTheReadBoundWritesNothing)
{
    const QByteArray start = documentBelow(kKeep, 4096);
    kv::test::writeFile(localFile(), start);
    const int stored = int(DataFile::decode(start).value().data.transactions.size());
    std::unique_ptr<AppStore> store = makeStore();
    // Nothing the program does reaches this in one step; a document grown edit by edit past the room
    // above the bound would.
    AppData grown = store->data();
    for (int i = 0; i < 2500; ++i)
        grown.transactions.append(ledgerRow(100000 + i));
    store->setData(grown);
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Save failed: The data file would be 5 MB, larger than "
                                                              "the 4 MB Quorb reads, so it was left as it was.")))
        << store->lastError()->toStdString();
    EXPECT_EQ(readFile(localFile()), start);
    EXPECT_EQ(store->data().transactions.size(), stored + 2500);
    store.reset();
    expectBothRead(stored);
}

// Both programs write one layout: the same document is the same bytes whichever writes it, so it
// has one size for the bounds.
TEST(OneLayout, BothProgramsWriteTheSameBytes)
{
    AppData doc;
    doc.settings.baseCurrency = QStringLiteral("EUR");
    doc.settings.userName = QString::fromUtf8("Zoë \"Q\" \\ tab\there \xF0\x9F\x98\x80 \x01 end");
    doc.fxRates.insert(QStringLiteral("USD"), 1.0842);
    doc.fxRates.insert(QStringLiteral("JPY"), 0.0061);
    for (int i = 0; i < 200; ++i) {
        Transaction tx = ledgerRow(i);
        tx.amount = i % 3 == 0 ? 1e6 + i : 0.1 * i;
        if (i % 7 == 0) {
            kv::Split split;
            split.category = QStringLiteral("Rent");
            split.amount = 12.25;
            tx.splits.append(split);
        }
        doc.transactions.append(tx);
    }
    Contact person;
    person.name = QStringLiteral("Ann Lee");
    person.source = kv::contacts::fileSource;
    doc.contacts.append(person);
    const QByteArray application = DataFile::encode(doc).value();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QJsonObject asRead = QJsonDocument::fromJson(application).object();
    ASSERT_FALSE(asRead.isEmpty());
    ASSERT_TRUE(kv::mcp::saveDataFile(path, asRead).ok());
    const QByteArray server = kv::mcp::test::readBytes(path);
    EXPECT_EQ(server.size(), application.size());
    EXPECT_EQ(server, application);
}

// A write tool on a data file that is no regular file says why, as the read tools do.
TEST(WriteRefusals, SayWhyAFileIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.json")));
    const kv::mcp::McpTools tools([path] { return QString(path); }, kv::mcp::test::pinnedTime());
    const QString expected = QStringLiteral(
        "The data file could not be read as a Quorb data file: it is not a regular file. It was left untouched.");
    const auto tx = tools.addTransaction(kv::mcp::test::json(R"({"amount":5})"));
    ASSERT_FALSE(tx.ok());
    EXPECT_EQ(tx.error(), expected);
    const auto goal = tools.addToGoal(kv::mcp::test::json(R"({"goal":"Trip","amount":5})"));
    ASSERT_FALSE(goal.ok());
    EXPECT_EQ(goal.error(), expected);
    EXPECT_TRUE(QFileInfo(path).isDir());
}
