// A data file with damaged parts: the store keeps every readable record, keeps the original bytes
// beside the file before anything overwrites it, and says what could not be read.
#include "StoreTestSupport.h"

#include "core/model/Clock.h"
#include "core/store/DocumentFile.h"

#include <QLockFile>

using namespace kv;
using namespace kv::test;

namespace {

// The time the ScopedClock sets. The kept-aside name's suffix, 20260506-070809, is this moment.
const QDateTime kDamageNow(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
// Number of transactions in the big document; the tests expect exactly this many, or one fewer
// when a single record is damaged.
constexpr int kCount = 5000;

// Builds kCount transactions, each one hour earlier than the previous, with the third makeTx
// argument cycling from 1 to 50. Every payee and note is unique, so one record can be found in the
// encoded bytes and looked up after loading. The document also holds one account and a USD rate.
AppData bigDocument()
{
    AppData d;
    for (int i = 0; i < kCount; ++i) {
        Transaction t = makeTx(QStringLiteral("Payee %1").arg(i), kDamageNow.addSecs(-3600 * qint64(i)), 1 + i % 50);
        t.note = QStringLiteral("note %1").arg(i);
        d.transactions.append(t);
    }
    Account wallet;
    wallet.name = QStringLiteral("Cash");
    d.accounts.append(wallet);
    d.fxRates.insert(QStringLiteral("USD"), 1);
    return d;
}

// The file's bytes with the note of transaction `i` written as a number: that one transaction can
// no longer be read.
QByteArray withUnreadableNote(QByteArray bytes, int i)
{
    // Relies on the encoder writing `"note" : "..."` with spaces around the colon. The closing
    // quote in the pattern keeps "note 1" from also matching "note 10". The count check fails the
    // test if the spelling differs or the match is not unique.
    const QByteArray from = "\"note\" : \"note " + QByteArray::number(i) + "\"";
    EXPECT_EQ(bytes.count(from), 1);
    return bytes.replace(from, "\"note\" : 5");
}

// Names of the copies kept beside the data file, which take the form
// data.json.unreadable-<timestamp>.
QStringList keptFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
}

bool hasPayee(const AppData& d, const QString& payee)
{
    return std::any_of(d.transactions.cbegin(), d.transactions.cend(),
                       [&](const Transaction& t) { return t.payee == payee; });
}

} // namespace

using DamagedFile = StoreFixture;

// Damage is placed at the first, a middle and the last transaction, each in its own temporary
// directory so kept copies from one run do not show in the next. Loading keeps the other records
// and the account and reports the count and the copy's name. Once settled, the file is rewritten
// without the bad record, and the copy holds the damaged bytes exactly.
TEST_F(DamagedFile, OneUnreadableTransactionAtStartCostsOnlyThatTransaction)
{
    const AppData doc = bigDocument();
    for (const int bad : {0, kCount / 2, kCount - 1}) {
        SCOPED_TRACE(bad);
        QTemporaryDir dir;
        AppStore::Options o = options();
        o.locations = StoreLocations{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("d.conf"))};
        const QString file = dir.filePath(QStringLiteral("data/data.json"));
        const QByteArray bytes = withUnreadableNote(DataFile::encode(doc).value(), bad);
        writeFile(file, bytes);

        ScopedClock clock(kDamageNow);
        AppStore store(o);
        ASSERT_EQ(store.data().transactions.size(), kCount - 1);
        EXPECT_FALSE(hasPayee(store.data(), QStringLiteral("Payee %1").arg(bad)));
        EXPECT_EQ(store.data().accounts.size(), 1);
        ASSERT_TRUE(store.lastError().has_value());
        EXPECT_TRUE(store.lastError()->contains(QStringLiteral("1 transaction could not be read")))
            << store.lastError()->toStdString();
        EXPECT_TRUE(store.lastError()->contains(QStringLiteral("data.json.unreadable-20260506-070809")))
            << store.lastError()->toStdString();

        ASSERT_TRUE(settle(store));
        EXPECT_EQ(decodeFile(file).transactions.size(), kCount - 1);
        EXPECT_EQ(readFile(file + QStringLiteral(".unreadable-20260506-070809")), bytes);
    }
}

// A second, empty "transactions" key is added after the first. The first list is read, the repeat
// is reported, one byte-exact copy is kept, and the rewritten file holds the key only once.
TEST_F(DamagedFile, ARepeatedListKeyAtStartIsKeptAsideAndTheFirstListKept)
{
    // The second "transactions" used to win and the next save wrote an empty ledger, with no copy.
    QByteArray bytes = DataFile::encode(bigDocument()).value();
    // Inserted just before the closing brace, with a leading comma, so the bytes stay well-formed
    // JSON.
    bytes.insert(bytes.lastIndexOf('}'), ",\n  \"transactions\" : []\n");
    writeFile(localFile(), bytes);

    ScopedClock clock(kDamageNow);
    auto store = makeStore();
    EXPECT_EQ(store->data().transactions.size(), kCount);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("“transactions” appears more than once")))
        << store->lastError()->toStdString();
    const QStringList kept = keptFiles(dataDir());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), bytes);

    ASSERT_TRUE(settle(*store));
    EXPECT_EQ(decodeFile(localFile()).transactions.size(), kCount);
    EXPECT_EQ(readFile(localFile()).count("\"transactions\""), 1);
}

// A repeated key inside a nested object counts as damage too: the first value is read and the
// original bytes are kept aside.
TEST_F(DamagedFile, ARepeatedSettingIsDamageToo)
{
    const QByteArray bytes = R"({"settings":{"userName":"First","userName":"Second"}})";
    writeFile(localFile(), bytes);
    auto store = makeStore();
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("First"));
    ASSERT_EQ(keptFiles(dataDir()).size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + keptFiles(dataDir()).first()), bytes);
}

// Another writer changed the file on disk and left one record unreadable.
TEST_F(DamagedFile, ADamagedDiskVersionIsMergedWithoutReadingTheMissingRecordAsDeleted)
{
    // Saves the big document first, so that a file exists on disk for the other writer to alter.
    auto store = makeStore();
    store->setData(bigDocument());
    ASSERT_TRUE(settle(*store));

    const int broken = 10;
    // The other writer changes transaction 20's note, adds a transaction at the front, and breaks
    // transaction 10's note. withUnreadableNote finds that note by its text, so the shift from the
    // prepend does not move the damage off Payee 10.
    AppData theirs = decodeFile(localFile());
    theirs.transactions[20].note = QStringLiteral("changed on disk");
    theirs.transactions.prepend(makeTx(QStringLiteral("From disk"), kDamageNow.addDays(1)));
    const QByteArray diskBytes = withUnreadableNote(DataFile::encode(theirs).value(), broken);
    {
        // Writes while holding the data file's lock file, as another writer would, and releases it
        // at the end of the block, before the store saves again.
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        ASSERT_TRUE(fileops::writeAtomically(localFile(), diskBytes).ok());
    }

    // An app-side change makes the store save, which merges in the disk version.
    store->add(makeTx(QStringLiteral("From app"), kDamageNow.addDays(2)));
    ASSERT_TRUE(settle(*store));

    // Both the file and memory end with kCount + 2 transactions: every original record, plus the
    // disk's and the app's additions. Payee 10, unreadable on disk, comes from the store's copy
    // rather than being treated as deleted, and Payee 20 carries the disk's edit.
    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        EXPECT_EQ(d.transactions.size(), kCount + 2);
        EXPECT_TRUE(hasPayee(d, QStringLiteral("From disk")));
        EXPECT_TRUE(hasPayee(d, QStringLiteral("From app")));
        // The record the disk version could not give back stays as it was.
        EXPECT_TRUE(hasPayee(d, QStringLiteral("Payee %1").arg(broken)));
        const auto changed = std::find_if(d.transactions.cbegin(), d.transactions.cend(),
                                          [](const Transaction& t) { return t.payee == QStringLiteral("Payee 20"); });
        ASSERT_NE(changed, d.transactions.cend());
        EXPECT_EQ(changed->note, QStringLiteral("changed on disk"));
    }
    // The damaged disk bytes are kept aside exactly once, and the reported error names that copy
    // and the lost record.
    const QStringList kept = keptFiles(dataDir());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), diskBytes);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(kept.first()));
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("1 transaction could not be read")))
        << store->lastError()->toStdString();
}

// The disk version repeats "transactions" with an empty list, written here without taking the
// lock. The merge reads the first list, so no transaction is dropped, and the damaged bytes are
// kept aside.
TEST_F(DamagedFile, ADiskVersionWithARepeatedEmptyListDeletesNothing)
{
    auto store = makeStore();
    store->setData(bigDocument());
    ASSERT_TRUE(settle(*store));

    QByteArray diskBytes = readFile(localFile());
    diskBytes.insert(diskBytes.lastIndexOf('}'), ",\n  \"transactions\" : []\n");
    ASSERT_TRUE(fileops::writeAtomically(localFile(), diskBytes).ok());
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("after"); });
    ASSERT_TRUE(settle(*store));

    EXPECT_EQ(decodeFile(localFile()).transactions.size(), kCount);
    EXPECT_EQ(store->data().transactions.size(), kCount);
    ASSERT_EQ(keptFiles(dataDir()).size(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + keptFiles(dataDir()).first()), diskBytes);
}

// Unreadable values in the disk version leave the application's values in place: EUR, the GBP rate
// 0.8, and Kids. The readable addition Garden is still merged in, and the single goal survives.
TEST_F(DamagedFile, UnreadableValuesOnDiskDoNotResetTheApplicationsValues)
{
    auto store = makeStore();
    store->edit(DocumentChange::Goals | DocumentChange::FxRates | DocumentChange::Settings, [](AppData& d) {
        d.settings.baseCurrency = QStringLiteral("EUR");
        d.settings.customExpenseCategories = {QStringLiteral("Pets"), QStringLiteral("Kids")};
        d.fxRates.insert(QStringLiteral("GBP"), 0.8);
        d.goals.append(SavingsGoal{});
    });
    ASSERT_TRUE(settle(*store));

    // Another writer added a category but left the base currency, one category entry and a rate
    // unreadable.
    QByteArray diskBytes = readFile(localFile());
    diskBytes.replace("\"baseCurrency\" : \"EUR\"", "\"baseCurrency\" : 5");
    // Assumes "Pets" is followed by a comma, so it comes before "Kids" in the encoded list. A
    // number 7 and a new entry, Garden, go in around it.
    diskBytes.replace("\"Pets\",", "7, \"Pets\", \"Garden\",");
    diskBytes.replace("\"GBP\" : 0.8", "\"GBP\" : \"0.8\"");
    ASSERT_TRUE(fileops::writeAtomically(localFile(), diskBytes).ok());
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("after"); });
    ASSERT_TRUE(settle(*store));

    const AppData onDisk = decodeFile(localFile());
    EXPECT_EQ(onDisk.settings.baseCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(onDisk.settings.userName, QStringLiteral("after"));
    EXPECT_EQ(onDisk.fxRates.value(QStringLiteral("GBP")), 0.8);
    EXPECT_TRUE(onDisk.settings.customExpenseCategories.contains(QStringLiteral("Garden")));
    EXPECT_TRUE(onDisk.settings.customExpenseCategories.contains(QStringLiteral("Kids")));
    EXPECT_EQ(onDisk.goals.size(), 1);
    EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("EUR"));
    ASSERT_EQ(keptFiles(dataDir()).size(), 1);
}

namespace {

// Rates as the user's document holds them: a stored 0 among them.
AppData withRates()
{
    AppData d = bigDocument();
    // ZER holds a stored 0 that must keep converting as 0. ZZZ at 0.25 is the rate the tests
    // break.
    d.fxRates = {{QStringLiteral("USD"), 1.0},
                 {QStringLiteral("EUR"), 0.5},
                 {QStringLiteral("ZER"), 0.0},
                 {QStringLiteral("ZZZ"), 0.25}};
    return d;
}

// The document's bytes with the rate of ZZZ no longer one the program can convert with.
QByteArray withUnusableRate(const AppData& d)
{
    QByteArray bytes = DataFile::encode(d).value();
    EXPECT_EQ(bytes.count("\"ZZZ\" : 0.25"), 1);
    // -1 replaces 0.25; the count check above fails the test if the encoder spells the entry
    // differently.
    return bytes.replace("\"ZZZ\" : 0.25", "\"ZZZ\" : -1");
}

} // namespace

// One exchange rate the program cannot convert with costs that rate alone on every road a data file
// comes in by: the start, a save that merges another writer's version, a sync folder chosen, a
// reload. The other rates keep converting (a stored 0 among them), the rate left out is named where
// other records left out are, and the file is kept aside before anything replaces it.
TEST_F(DamagedFile, AnUnusableRateCostsThatRateAloneOnEveryRoad)
{
    // The fault text that names ZZZ. keptAside is the full message expected when a copy is kept
    // beside the data file.
    const QString named = QStringLiteral("the exchange rate of “ZZZ” could not be used and was left out");
    const QString keptAside =
        QStringLiteral("The data file could not be read completely: ") + named +
        QStringLiteral(". Its previous contents were kept as data.json.unreadable-20260506-070809.");
    const AppData doc = withRates();
    struct Road
    {
        const char* name;
        // Brings the file's bytes in; returns the store afterwards.
        std::function<std::unique_ptr<AppStore>(const QByteArray&)> run;
        // Compared with startsWith, so text after it, such as a later save's message, does not
        // fail the check.
        QString said;          // lastError, whole or from its start
        // 1 for the start, where the store never held ZZZ; 0.25 on the other roads, where the
        // store's own rate from doc is kept.
        double zzz;            // the rate ZZZ converts at afterwards: 1 where the store has none
        bool keptAside = true; // the file with the rate was kept beside the data file
    };
    // On the sync-folder road the bad file sits in the sync folder. No copy appears beside the
    // data file, and the message is prefixed by the sync failure.
    const Road roads[] = {
        {"the start",
         [this](const QByteArray& bytes) {
             writeFile(localFile(), bytes);
             return makeStore();
         },
         keptAside, 1.0},
        {"a save merging another writer's version",
         [this, &doc](const QByteArray& bytes) {
             auto store = makeStore();
             store->setData(doc);
             EXPECT_TRUE(settle(*store));
             {
                 // Holds the data file's lock file while writing, as another writer would.
                 QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
                 EXPECT_TRUE(lock.tryLock(5000));
                 EXPECT_TRUE(fileops::writeAtomically(localFile(), bytes).ok());
             }
             // The edit makes the store save and merge in the written version.
             store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("after"); });
             return store;
         },
         keptAside, 0.25},
        {"a sync folder chosen",
         [this, &doc](const QByteArray& bytes) {
             auto store = makeStore();
             store->setData(doc);
             EXPECT_TRUE(settle(*store));
             // The bad bytes go only into the sync folder's data.json, not the local file.
             const QString folder = syncDir();
             writeFile(folder + QStringLiteral("/data.json"), bytes);
             EXPECT_TRUE(runSync(*store, [&] { store->syncFolder().setFolder(folder); }));
             return store;
         },
         QStringLiteral("Could not set sync folder: The data file could not be read completely: ") + named +
             QStringLiteral("."),
         0.25, false},
        {"a reload",
         [this, &doc](const QByteArray& bytes) {
             auto store = makeStore();
             store->setData(doc);
             EXPECT_TRUE(settle(*store));
             // Overwrites the local file directly before asking the store to reload it.
             EXPECT_TRUE(fileops::writeAtomically(localFile(), bytes).ok());
             EXPECT_TRUE(runSync(*store, [&] { store->syncFolder().reloadFromDisk(); }));
             return store;
         },
         // Said twice: the reload's failure, then the save that writes the file again (last).
         keptAside, 0.25},
    };
    // Every road brings in the same damaged bytes.
    const QByteArray bytes = withUnusableRate(doc);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Starts each road with no data file and no kept copies from the road before.
        QDir(dataDir()).removeRecursively();
        ScopedClock clock(kDamageNow);
        std::unique_ptr<AppStore> store = road.run(bytes);
        ASSERT_TRUE(settle(*store));
        ASSERT_TRUE(store->lastError().has_value());
        EXPECT_TRUE(store->lastError()->startsWith(road.said)) << store->lastError()->toStdString();
        // Checked both in memory and in the file the store has written back after settling.
        for (const AppData& d : {store->data(), decodeFile(localFile())}) {
            EXPECT_EQ(money::rate(d, QStringLiteral("EUR")), 0.5);
            EXPECT_EQ(money::rate(d, QStringLiteral("ZER")), 0.0);
            EXPECT_EQ(money::rate(d, QStringLiteral("ZZZ")), road.zzz);
            EXPECT_EQ(d.transactions.size(), kCount);
        }
        const QStringList kept = keptFiles(dataDir());
        ASSERT_EQ(kept.size(), road.keptAside ? 1 : 0);
        if (road.keptAside) {
            EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), bytes);
        }
        // Destroys the store before the next road removes the data directory.
        store.reset();
    }
}

// Only the file name of the kept path appears in the message. With no faults the text is generic.
// notDecoded uses its own text. Records left out are joined with "; " and pluralised, with
// accounts called wallets. A repeated key says the first one was read.
TEST(KeptAsideMessage, SaysWhatWasLostAndWhereTheOriginalIs)
{
    DecodeFaults leftOut;
    leftOut.addRecordsLeftOut(QStringLiteral("transactions"), 1);
    leftOut.addRecordsLeftOut(QStringLiteral("accounts"), 3);
    DecodeFaults repeated;
    // With an empty first argument, the message names only the key.
    repeated.addRepeatedKey(QString(), QStringLiteral("transactions"));
    const struct
    {
        DecodeFaults faults;
        QString text;
    } cases[] = {
        {DecodeFaults(), QStringLiteral("The data file could not be read. Its previous contents were kept as "
                                        "data.json.unreadable-20260506-070809.")},
        {DecodeFaults::notDecoded(QStringLiteral("The data file is not valid JSON (unexpected character at byte 0).")),
         QStringLiteral("The data file is not valid JSON (unexpected character at byte 0). Its previous contents "
                        "were kept as data.json.unreadable-20260506-070809.")},
        {leftOut, QStringLiteral("The data file could not be read completely: 1 transaction could not be read and "
                                 "was left out; 3 wallets could not be read and were left out. Its previous "
                                 "contents were kept as data.json.unreadable-20260506-070809.")},
        {repeated, QStringLiteral("The data file could not be read completely: the key “transactions” appears more "
                                  "than once (the first one was read). Its previous contents were kept as "
                                  "data.json.unreadable-20260506-070809.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptAsideMessage(QStringLiteral("/home/u/data.json.unreadable-20260506-070809"), c.faults), c.text);
}
