/*
 * Tests the two write tools, addTransaction and addToGoal, against a data file on disk. They check
 * what a write records, which argument values fall back to defaults, and which amounts and
 * documents are refused with the file left byte for byte as it was. They also check how a save
 * goes through links, waits for a lock held by another program and removes old temporary copies.
 * Each test starts from the finance.json fixture, keeps a parsed snapshot in m_original, and
 * compares the file after the call. Lock tests hold the lock with a QLockFile and use
 * CountedPauses to act at a counted wait of the writer, not at a moment in time.
 */
#include "DataFile.h"
#include "DataFileLock.h"
#include "McpTestSupport.h"

#include "CountedPauses.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// A refused amount comes back as a successful Result carrying this text, not as an error, so the
// tests compare value() rather than error().
const QString kAmountRefusal = QStringLiteral("Error: amount must be greater than zero.");

// Every test here starts with the fixture file in place at m_path. Some tests repoint m_path
// before calling tools().
class WriteTools : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        useFixture(QStringLiteral("finance.json"));
        // Parsed before any tool runs, so later comparisons show exactly what a write changed and
        // that nothing else moved.
        m_original = readObject(m_path);
    }

    // Re-reads the file on each call, so the result reflects the most recent save and never a
    // cached copy.
    QJsonArray transactions() const { return readObject(m_path).value(u"transactions").toArray(); }
    QJsonObject lastTransaction() const { return transactions().last().toObject(); }

    // Returns an empty string on failure, after printing the error. The caller's EXPECT_EQ then
    // fails against the expected reply instead of reading value() from a failed Result.
    QString added(const char* args) const
    {
        const Result<QString> result = tools().addTransaction(json(args));
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        return result.ok() ? result.value() : QString();
    }

    // The fixture document as it was before the test, used to prove that members a write does not
    // touch come back unchanged.
    QJsonObject m_original;
};

} // namespace

TEST_F(WriteTools, AddTransactionAppendsOneRecordAndKeepsEverythingElse)
{
    // The reply rounds the amount to two places (12.345 shows as 12.35), while the record keeps
    // 12.345. The currency "eur" is upper-cased, Income gets a plus sign, and the unknown "extra"
    // argument is not stored.
    EXPECT_EQ(added(R"({"amount":12.345,"payee":"Bakery","category":"Food","type":"Income","currency":"eur",
                        "date":"2025-03-14","note":"fresh bread","account":"checking","extra":1})"),
              QStringLiteral("Added: +EUR 12.35 Bakery [Food]. Reopen or refresh Quorb to see it."));

    const QJsonObject after = readObject(m_path);
    QJsonArray list = after.value(u"transactions").toArray();
    ASSERT_EQ(list.size(), m_original.value(u"transactions").toArray().size() + 1);
    // Takes the new record off the end so the rest of the array can be compared with the snapshot.
    QJsonObject tx = list.takeAt(list.size() - 1).toObject();
    // The id is checked by shape only, since it is random: an upper-case version 4 UUID whose
    // variant digit is 8, 9, A or B. take() removes it so the remaining members compare exactly.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"))
            .match(tx.take(QStringLiteral("id")).toString())
            .hasMatch());
    // A plain date becomes midnight UTC, and the account name "checking" is stored as that
    // account's id, not as the name.
    EXPECT_EQ(tx, json(R"({"date":"2025-03-14T00:00:00Z","payee":"Bakery","category":"Food","amount":12.345,
                           "currency":"EUR","type":"Income","note":"fresh bread",
                           "accountID":"11111111-1111-4111-8111-111111111111"})"));
    // Every other member, unknown ones included, is written back as read.
    QJsonObject rest = after;
    rest.insert(QStringLiteral("transactions"), list);
    EXPECT_EQ(rest, m_original);

    // Pretty-printed, sorted keys, private to the user.
    const QByteArray bytes = readBytes(m_path);
    // Output is indented, with keys in sorted order, so "accounts" opens the file.
    EXPECT_TRUE(bytes.startsWith("{\n  \"accounts\" : [\n"));
    // The unknown top-level member survives and is sorted among the known ones, before "goals".
    EXPECT_LT(bytes.indexOf("\"futureFeature\""), bytes.indexOf("\"goals\""));
    EXPECT_EQ(modeOf(m_path), 0600u);
    // The lock file is gone once the write returns.
    EXPECT_FALSE(QFileInfo::exists(DataFileLock::lockPath()));
    // Only the data file remains in the folder; a temporary copy left by the save would make the
    // count 2.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left behind";
}

// Each case feeds loose or wrong arguments and checks the reply and the members of the record that
// was written.
TEST_F(WriteTools, AddTransactionArgumentDefaults)
{
    const struct
    {
        const char* args;
        const char* reply;
        // Only these members are compared. Members not listed here are not checked.
        const char* expected; // members checked in the written record
    } cases[] = {
        {R"({"amount":5})", "Added: −USD 5.00  [Other]. Reopen or refresh Quorb to see it.",
         R"({"type":"Expense","currency":"USD","category":"Other","payee":"","note":"","date":"2025-03-20T12:00:00Z"})"},
        {R"({"amount":5,"type":"income","category":"","date":"14/03/2025"})",
         "Added: −USD 5.00  [Other]. Reopen or refresh Quorb to see it.",
         R"({"type":"Expense","category":"Other","date":"2025-03-20T12:00:00Z"})"},
        {R"({"amount":7,"type":"Transfer","payee":"Move","date":"2025-03-01T10:00:00+02:00"})",
         "Added: +USD 7.00 Move [Other]. Reopen or refresh Quorb to see it.",
         R"({"type":"Transfer","date":"2025-03-01T08:00:00Z"})"},
        {R"({"amount":true,"payee":5,"currency":""})", "Added: −USD 1.00  [Other]. Reopen or refresh Quorb to see it.",
         R"({"amount":1,"payee":"","currency":"USD"})"},
    };
    // The second case shows that "income" in lower case is not taken as Income, an empty category
    // becomes Other, and an unparseable date falls back to the same default instant as a missing
    // one. The third shows that a +02:00 offset is converted to UTC (10:00 becomes 08:00Z) and
    // that a Transfer is shown with a plus sign. The fourth shows that true counts as amount 1, a
    // number given as payee becomes empty, and an empty currency becomes USD.
    for (const auto& c : cases) {
        EXPECT_EQ(added(c.args), QString::fromUtf8(c.reply)) << c.args;
        const QJsonObject tx = lastTransaction();
        const QJsonObject expected = json(c.expected);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_EQ(tx.value(it.key()), it.value()) << c.args << " member " << it.key().toStdString();
        }
        // Without an account argument no account link is written at all, not even an empty one.
        EXPECT_FALSE(tx.contains(u"accountID")) << c.args;
        EXPECT_FALSE(tx.contains(u"transferAccountID")) << c.args;
    }
}

// Matching needs the whole name, ignores case and uses only the first match. So "broken" stops at
// the first Broken, whose id is empty, and gets no id, even though a later Broken has a valid one.
TEST_F(WriteTools, WalletIsMatchedByWholeNameIgnoringCase)
{
    writeBytes(m_path, R"({"accounts":[{"name":"Checking Plus","id":"AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA"},
        {"name":"CHECKING","id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb"},
        {"name":"checking","id":"CCCCCCCC-CCCC-4CCC-8CCC-CCCCCCCCCCCC"},
        {"name":"Broken","id":""},{"name":"Numbered","id":7},{"name":"Broken","id":"DDDDDDDD-DDDD-4DDD-8DDD-DDDDDDDDDDDD"}]})");
    const struct
    {
        const char* account;
        std::optional<QString> accountID;
    } cases[] = {
        {"Checking", QStringLiteral("BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB")}, // first match, written upper-case
        {"Check", std::nullopt},
        {"nobody", std::nullopt},
        {"broken", std::nullopt}, // the first "Broken" has no usable id
        {"numbered", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString args = QStringLiteral(R"({"amount":1,"account":"%1"})").arg(QString::fromLatin1(c.account));
        // Every call still adds a record. Only whether accountID is present differs between the
        // cases.
        ASSERT_TRUE(tools().addTransaction(json(args.toUtf8().constData())).ok());
        const QJsonObject tx = lastTransaction();
        // The missing member is mapped to nullopt so that "absent" and "present with a value"
        // compare as one optional.
        EXPECT_EQ(tx.contains(u"accountID") ? std::optional<QString>(tx.value(u"accountID").toString()) : std::nullopt,
                  c.accountID)
            << c.account;
    }
}

// A missing amount, zero, a negative amount, a string, null and false are all refused by both
// tools, and the file bytes never change.
TEST_F(WriteTools, RefusedAmountsWriteNothing)
{
    const QByteArray before = readBytes(m_path);
    for (const char* args : {R"({})", R"({"amount":0})", R"({"amount":-5})", R"({"amount":"12"})", R"({"amount":null})",
                             R"({"amount":false})"}) {
        const Result<QString> tx = tools().addTransaction(json(args));
        ASSERT_TRUE(tx.ok()) << args;
        EXPECT_EQ(tx.value(), kAmountRefusal) << args;
        // The same bad amount is sent to addToGoal with a goal that exists, so the refusal has to
        // come from the amount and not from a failed goal lookup.
        QJsonObject goalArgs = json(args);
        goalArgs.insert(QStringLiteral("goal"), QStringLiteral("Trip"));
        const Result<QString> goal = tools().addToGoal(goalArgs);
        ASSERT_TRUE(goal.ok()) << args;
        EXPECT_EQ(goal.value(), kAmountRefusal) << args;
    }
    EXPECT_EQ(readBytes(m_path), before);
}

TEST_F(WriteTools, MissingFileIsCreatedWithOnlyTheTransaction)
{
    // Points the next write at folders that do not exist yet, so that the write has to create
    // them.
    m_path = m_dir.filePath(QStringLiteral("new/nested/data.json"));
    EXPECT_EQ(added(R"({"amount":3,"payee":"Kiosk"})"),
              QStringLiteral("Added: −USD 3.00 Kiosk [Other]. Reopen or refresh Quorb to see it."));
    const QJsonObject data = readObject(m_path);
    // A file created from nothing holds only the transactions member, with no placeholder
    // accounts, goals or settings.
    EXPECT_EQ(data.keys(), QStringList{QStringLiteral("transactions")});
    EXPECT_EQ(data.value(u"transactions").toArray().size(), 1);
    // Both new folders are created private to the owner (0700), not just the folder nearest the
    // file.
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("new"))), 0700u);
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("new/nested"))), 0700u);

    // add_to_goal finds no goal in a missing file and writes nothing.
    const QString other = m_dir.filePath(QStringLiteral("absent/data.json"));
    m_path = other;
    EXPECT_EQ(tools().addToGoal(json(R"({"goal":"Trip","amount":5})")).value(),
              QStringLiteral("Error: no goal named \"Trip\". Use list_goals to see goals."));
    // A failed goal lookup creates no folders either. Nothing is written on the way to the
    // refusal.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(other).absolutePath()));
}

// Files that are empty, broken or of the wrong shape make addTransaction fail with an error,
// instead of starting over with a fresh document that would lose what the file held.
TEST_F(WriteTools, UnreadableFilesAndListsAreNeverReplaced)
{
    for (const char* content : {"", "[{\"transactions\":[]}]", "{\"transactions\": [", "{\"transactions\":{\"a\":1}}",
                                "{\"transactions\":[{},2]}", "{\"transactions\":null}", "\xff\xfe{}"}) {
        writeBytes(m_path, content);
        const Result<QString> result = tools().addTransaction(json(R"({"amount":5})"));
        EXPECT_FALSE(result.ok()) << content;
        EXPECT_FALSE(result.error().isEmpty());
        EXPECT_EQ(readBytes(m_path), QByteArray(content)) << content;
    }
}

// These documents are ones a lenient parser would accept: an array at the top, duplicate keys (one
// spelled with an escape), a lone surrogate escape, a number out of range, malformed UTF-8 and
// trailing text. Each holds a goal named Trip, so any tool that read them leniently would find it
// and save.
TEST_F(WriteTools, DocumentsTheApplicationCannotReadAreNeverReplaced)
{
    const QString refusal =
        QStringLiteral("The data file could not be read as a Quorb data file, so it was left untouched.");
    // Each holds the goal "Trip", so a lenient reading would find it and write.
    for (const char* content : {
             R"([{"goals":[{"name":"Trip","saved":1}]}])",
             R"({"goals":[{"name":"Trip","saved":1}],"transactions":[{"amount":1}],"transactions":[]})",
             R"({"goals":[{"name":"Trip","saved":1,"saved":2}]})",
             R"({"goals":[{"name":"Trip","saved":1}],"settings":{"baseCurrency":"EUR","base\u0043urrency":"USD"}})",
             R"({"goals":[{"name":"Trip","saved":1}],"note":"\udc00"})",
             R"({"goals":[{"name":"Trip","saved":1}],"rate":1e400})",
             "{\"goals\":[{\"name\":\"Trip\",\"saved\":1}],\"note\":\"\xC3\x28\"}",
             R"({"goals":[{"name":"Trip","saved":1}]} trailing)",
         }) {
        writeBytes(m_path, content);
        const Result<QString> goal = tools().addToGoal(json(R"({"goal":"Trip","amount":5})"));
        // Both tools must give this same refusal as an error, not as a successful reply.
        ASSERT_FALSE(goal.ok()) << content;
        EXPECT_EQ(goal.error(), refusal) << content;
        const Result<QString> tx = tools().addTransaction(json(R"({"amount":5})"));
        ASSERT_FALSE(tx.ok()) << content;
        EXPECT_EQ(tx.error(), refusal) << content;
        EXPECT_EQ(readBytes(m_path), QByteArray(content)) << content;
    }
}

TEST_F(WriteTools, FailedSavesLeaveTheFileAsItWas)
{
    // The folder cannot be created: a regular file stands where it should be.
    writeBytes(m_dir.filePath(QStringLiteral("blocker")), "x");
    // A regular file named "blocker" stands where the folder should be, so the folder cannot be
    // made.
    m_path = m_dir.filePath(QStringLiteral("blocker/data.json"));
    EXPECT_FALSE(tools().addTransaction(json(R"({"amount":5})")).ok());

    // The data file is a folder.
    m_path = m_dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.json")));
    EXPECT_FALSE(tools().addTransaction(json(R"({"amount":5})")).ok());

    // A total JSON cannot represent.
    m_path = m_dir.filePath(QStringLiteral("huge.json"));
    // 1.5e308 plus 1.5e308 exceeds the largest double and would become infinity, which JSON cannot
    // hold. Goal matching ignores case, so "big" finds Big.
    writeBytes(m_path, R"({"goals":[{"name":"Big","saved":1.5e308}]})");
    const QByteArray before = readBytes(m_path);
    const Result<QString> result = tools().addToGoal(json(R"({"goal":"big","amount":1.5e308})"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(readBytes(m_path), before);
}

// The largest amount accepted is 1e12: 1e13 is refused, and so is 1000000000000.5, which is just
// over it.
TEST_F(WriteTools, AbsurdAmountsAreRefusedAndWriteNothing)
{
    const QByteArray before = readBytes(m_path);
    for (const char* amount : {"1.7e308", "1e300", "1e13", "1000000000000.5"}) {
        const QJsonObject args{{QStringLiteral("amount"), QByteArray(amount).toDouble()},
                               {QStringLiteral("goal"), QStringLiteral("Trip")}};
        const Result<QString> tx = tools().addTransaction(args);
        EXPECT_FALSE(tx.ok()) << amount;
        const Result<QString> goal = tools().addToGoal(args);
        EXPECT_FALSE(goal.ok()) << amount;
    }
    EXPECT_EQ(readBytes(m_path), before);
    // The limit itself is an amount, but not a goal total it would push past the limit.
    EXPECT_TRUE(tools().addTransaction(json(R"({"amount":1e12})")).ok());
    const QByteArray withTransaction = readBytes(m_path);
    // For a goal the check applies to the new total: Trip holds 450, and 450 + 1e12 is past the
    // limit, so the goal is refused and only the transaction is saved.
    EXPECT_FALSE(tools().addToGoal(json(R"({"goal":"Trip","amount":1e12})")).ok());
    EXPECT_EQ(readBytes(m_path), withTransaction);
}

TEST_F(WriteTools, AddToGoal)
{
    // Trip holds 450 in the fixture, so adding 50 gives 500. The lower-case "trip" finds it
    // because goal names are matched ignoring case.
    EXPECT_EQ(tools().addToGoal(json(R"({"goal":"trip","amount":50})")).value(),
              QStringLiteral("Added EUR 50.00 to \"Trip\". New total: EUR 500.00."));
    QJsonArray goals = readObject(m_path).value(u"goals").toArray();
    EXPECT_EQ(goals.at(0).toObject().value(u"saved").toDouble(), 500);
    // Only `saved` changed.
    QJsonObject trip = goals.at(0).toObject();
    // Putting the old 450 back must rebuild the snapshot exactly, which proves that saved was the
    // only member that changed.
    trip.insert(QStringLiteral("saved"), 450);
    goals.replace(0, trip);
    QJsonObject rest = readObject(m_path);
    rest.insert(QStringLiteral("goals"), goals);
    EXPECT_EQ(rest, m_original);

    const QByteArray before = readBytes(m_path);
    // A name that is only a prefix of a goal name finds no goal and leaves the file unchanged.
    EXPECT_EQ(tools().addToGoal(json(R"({"goal":"Tri","amount":50})")).value(),
              QStringLiteral("Error: no goal named \"Tri\". Use list_goals to see goals."));
    EXPECT_EQ(readBytes(m_path), before);
}

TEST_F(WriteTools, AddToGoalChangesOnlyTheFirstOfSameNamedGoals)
{
    // Goal 0 has no name and a saved value that is not a number. Goals 1 and 2 share the name
    // Twin, differing only in case.
    writeBytes(m_path,
               R"({"goals":[{"saved":"x","currency":"GBP"},{"name":"Twin","saved":1},{"name":"twin","saved":1}]})");
    // Only "Twin", the first match, goes from 1 to 3.5. It has no currency, so the amounts print
    // with an empty currency and a double space.
    EXPECT_EQ(tools().addToGoal(json(R"({"goal":"TWIN","amount":2.5})")).value(),
              QStringLiteral("Added  2.50 to \"Twin\". New total:  3.50."));
    // An empty goal name matches the goal without a name; a saved value that is not a number counts as 0.
    EXPECT_EQ(tools().addToGoal(json(R"({"amount":1})")).value(),
              QStringLiteral("Added GBP 1.00 to \"\". New total: GBP 1.00."));
    const QJsonArray goals = readObject(m_path).value(u"goals").toArray();
    EXPECT_EQ(goals.at(0).toObject().value(u"saved"), QJsonValue(1));
    // Goal 0 went from the non-numeric "x" (counted as 0) to 1, goal 1 to 3.5, and goal 2 was left
    // at 1.
    EXPECT_EQ(goals.at(1).toObject().value(u"saved"), QJsonValue(3.5));
    EXPECT_EQ(goals.at(2).toObject().value(u"saved"), QJsonValue(1));
}

// Another program holds the lock. The write has to wait for it and then read the file again, so
// that the other program's addition is kept next to its own.
TEST_F(WriteTools, WriteWaitsForAnotherWriterAndLosesNothing)
{
    // The lock file lives in the local data folder, which must exist before the QLockFile can be
    // taken.
    ASSERT_TRUE(QDir().mkpath(localDataFolder()));
    QLockFile other(DataFileLock::lockPath());
    ASSERT_TRUE(other.tryLock(0));

    std::promise<void> waiting;
    // Look 1 is the writer's first pause after it found the lock taken. The callback fulfils the
    // promise only then, because a promise can be set only once.
    kv::test::CountedPauses<DataFileLock> pauses([&waiting](int look) {
        if (look == 1)
            waiting.set_value();
    });
    auto call = std::async(std::launch::async,
                           [this] { return tools().addTransaction(json(R"({"amount":9,"payee":"Mine"})")); });
    // The write found the lock taken and waits for it.
    waiting.get_future().wait();
    // The write is still running after its first pause, which shows it did not save without the
    // lock.
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the write did not wait";

    // The other program saves its own addition, then lets go.
    QJsonObject data = readObject(m_path);
    QJsonArray list = data.value(u"transactions").toArray();
    list.append(QJsonObject{{"id", "E0000000-0000-4000-8000-000000000001"}, {"payee", "Theirs"}});
    data.insert(QStringLiteral("transactions"), list);
    // Written while the lock is still held, so the waiting writer can only see this record if it
    // reads the file after it takes the lock.
    writeBytes(m_path, QJsonDocument(data).toJson());
    other.unlock();

    const Result<QString> result = call.get();
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    const QJsonArray after = transactions();
    ASSERT_EQ(after.size(), m_original.value(u"transactions").toArray().size() + 2);
    // The other program's record comes second to last and ours last, so neither save overwrote the
    // other.
    EXPECT_EQ(after.at(after.size() - 2).toObject().value(u"payee"), QJsonValue("Theirs"));
    EXPECT_EQ(after.at(after.size() - 1).toObject().value(u"payee"), QJsonValue("Mine"));
}

TEST_F(WriteTools, WriteGivesUpWhenTheLockStaysTaken)
{
    ASSERT_TRUE(QDir().mkpath(localDataFolder()));
    QLockFile other(DataFileLock::lockPath());
    ASSERT_TRUE(other.tryLock(0));
    ToolLimits impatient;
    // With the lock never released, a 50 ms limit makes the write give up quickly with an error
    // that asks the user to try again.
    impatient.lockTimeout = std::chrono::milliseconds(50);
    const QByteArray before = readBytes(m_path);
    const Result<QString> result = tools(pinnedTime(), impatient).addTransaction(json(R"({"amount":9})"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("The data file is being saved by another program; try again."));
    EXPECT_EQ(readBytes(m_path), before);
}

// Saving through a symbolic link writes to the link's target and keeps the link, instead of
// putting a regular file in its place.
TEST_F(WriteTools, LinkedDataFileStaysALink)
{
    const QString target = m_dir.filePath(QStringLiteral("elsewhere.json"));
    ASSERT_TRUE(QFile::rename(m_path, target));
    ASSERT_TRUE(QFile::link(target, m_path));
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4})")).ok());
    EXPECT_TRUE(QFileInfo(m_path).isSymLink());
    EXPECT_EQ(readObject(target).value(u"transactions").toArray().size(),
              m_original.value(u"transactions").toArray().size() + 1);
}

// A write queued behind a long hold looks again every few milliseconds, so it takes the lock at its
// first look after the hold ends (a waiter doubling its sleeps, 100, 200, 400, 800 ms, was asleep
// when a hold of 1.6 s ended). The looks are counted, so the clock plays no part.
TEST_F(WriteTools, QueuedWriteLandsAtItsFirstLookAfterALongHoldEnds)
{
    ASSERT_TRUE(QDir().mkpath(localDataFolder()));
    QLockFile other(DataFileLock::lockPath());
    ASSERT_TRUE(other.tryLock(0));
    // The hold ends inside the callback of the 40th pause, so a writer that looks again right
    // after that pause needs no 41st one.
    constexpr int kHeldLooks = 40;
    kv::test::CountedPauses<DataFileLock> pauses([&other](int look) {
        if (look == kHeldLooks)
            other.unlock();
    });
    const Result<QString> result = tools().addTransaction(json(R"({"amount":9,"payee":"Patient"})"));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(pauses.looks(), kHeldLooks) << "the write did not take the free lock at its next look";
    // No single pause was longer than 20 ms, so a waiter never sleeps long past the moment the
    // lock comes free.
    EXPECT_LE(pauses.longest(), std::chrono::milliseconds(20));
    EXPECT_EQ(lastTransaction().value(u"payee"), QJsonValue("Patient"));
}

TEST_F(WriteTools, StaleTemporaryCopiesAreRemovedOnTheNextWrite)
{
    // The 120-second-old copies are treated as stale and the 5-second-old ones as possibly still
    // in use. The exact age limit lies somewhere between the two.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    const QDateTime fresh = QDateTime::currentDateTime().addSecs(-5);
    const struct
    {
        const char* name;
        bool isOld;
        bool removed;
    } cases[] = {
        {".data.json.Ab3xYz", true, true},   {".data.json.000000", true, true},
        {".data.json.Fresh1", false, false}, // may belong to a write under way
        {".data.json.Ab3xY", true, false},   // one character short
        {".data.json.Ab3xYz7", true, false}, // one too many
        {".data.json.Ab-xYz", true, false},  {".data.json.Ab xYz", true, false},
        {"data.json.Ab3xYz", true, false}, // not hidden
        {".data.json.bak.Ab", true, false},  {".data.jsonXAb3xYz", true, false},
        {".other.json.Ab3xYz", true, false}, {".DATA.JSON.Ab3xYz", true, false},
    };
    for (const auto& c : cases) {
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, "copy");
        QFile file(path);
        // setFileTime needs an open file, so the copy is opened again just to set its age.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(c.isOld ? old : fresh, QFileDevice::FileModificationTime)) << c.name;
    }
    // Right name and age, but a folder, and a link to a file elsewhere: neither is a copy of ours.
    const QString folder = m_dir.filePath(QStringLiteral(".data.json.Dir123"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString outside = m_dir.filePath(QStringLiteral("keep/precious.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()));
    writeBytes(outside, "precious");
    const QString link = m_dir.filePath(QStringLiteral(".data.json.Lnk123"));
    ASSERT_TRUE(QFile::link(outside, link));
    // AT_SYMLINK_NOFOLLOW ages the link itself, not precious.json, so the link matches the stale
    // copy's name and age exactly.
    const timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);

    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":1})")).ok());
    for (const auto& c : cases) {
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
    }
    // A folder or link with a matching name and age is still kept, and the file behind the link is
    // unchanged.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(outside), QByteArray("precious"));
}

// When the data file is a link, the cleanup searches the target's folder for leftovers named after
// the target (".real.json.*"), not the folder that holds the link.
TEST_F(WriteTools, StaleTemporaryCopiesBesideALinkedFilesTargetAreRemoved)
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("sync/real.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    ASSERT_TRUE(QFile::rename(m_path, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, m_path));
    const QString leftover = m_dir.filePath(QStringLiteral("sync/.real.json.k9Zq2W"));
    writeBytes(leftover, "copy");
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":1})")).ok());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo(m_path).isSymLink());
}

// Relative links are resolved one hop at a time, hop.json against the test folder and
// sync/real.json against it too, so the write reaches real.json.
TEST_F(WriteTools, AChainOfLinksIsWrittenThroughToItsEnd)
{
    // data.json -> hop.json (relative) -> sync/real.json: both links stay links, the file at the end changes.
    const QString real = m_dir.filePath(QStringLiteral("sync/real.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
    ASSERT_TRUE(QFile::rename(m_path, real));
    const QString hop = m_dir.filePath(QStringLiteral("hop.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("sync/real.json"), hop));
    ASSERT_TRUE(QFile::link(QStringLiteral("hop.json"), m_path));
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4})")).ok());
    EXPECT_TRUE(QFileInfo(m_path).isSymLink());
    EXPECT_TRUE(QFileInfo(hop).isSymLink());
    EXPECT_EQ(readObject(real).value(u"transactions").toArray().size(),
              m_original.value(u"transactions").toArray().size() + 1);
}

// The owner's write bit is removed. The test name says the refusal must hold even when running as
// root, who can write a file whatever its mode, so the write cannot depend on open() failing.
TEST_F(WriteTools, AFileMarkedReadOnlyIsRefusedEvenForRoot)
{
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    const QByteArray before = readBytes(m_path);
    const Result<QString> result = tools().addTransaction(json(R"({"amount":9})"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(readBytes(m_path), before);
    // The failed attempt did not give the file its write bit back.
    EXPECT_FALSE(QFileInfo(m_path).permissions() & QFileDevice::WriteOwner);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
