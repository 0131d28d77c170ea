/*
 * Checks that DataFile decoding and encoding agree with each other and with the JSON fixtures in
 * KV_FIXTURES_DIR/model. Each fixture is read with decodeOk and then either re-encoded and
 * compared (with itself, with a second pass, or as literal substrings) or inspected field by
 * field. Inspection includes the fault places that a lenient decode reports. The last test builds
 * an AppData in memory with every list filled, under a ScopedClock set to a whole second. It
 * requires encoding then decoding to give that model back equal and fault-free.
 */
#include "ModelTestUtil.h"

#include <QDir>

using namespace kv;
using kv::test::decodeOk;
using kv::test::encodeOk;
using kv::test::readFixture;
using kv::test::utc;

TEST(DataFileRoundTrip, EveryFixtureSavesIdenticallyTwice)
{
    // KV_FIXTURES_DIR is joined to the literal at compile time, and only plain files ending in
    // .json are listed.
    const QStringList names = QDir(QStringLiteral(KV_FIXTURES_DIR "/model")).entryList({"*.json"}, QDir::Files);
    // At least four files, as many as the tests below name, so an empty or wrong directory fails
    // instead of looping zero times.
    ASSERT_GE(names.size(), 4);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const DecodedDocument first = decodeOk(readFixture(name));
        const QByteArray save1 = encodeOk(first.data);
        // The first decode may report faults, but its saved output must decode without any. It
        // must also encode to identical bytes, so a single save reaches a stable form.
        const DecodedDocument second = decodeOk(save1);
        EXPECT_TRUE(second.faults.isEmpty()) << second.faults.places().join(',').toStdString();
        const QByteArray save2 = encodeOk(second.data);
        EXPECT_EQ(save1, save2);
    }
}

TEST(DataFileRoundTrip, CanonicalFileIsWrittenBackByteForByte)
{
    const QByteArray bytes = readFixture("full-canonical.json");
    const DecodedDocument doc = decodeOk(bytes);
    EXPECT_TRUE(doc.faults.isEmpty());
    EXPECT_EQ(doc.data.transactions.size(), 25);
    // Byte equality ties the encoder's key order, spacing and number format to exactly what this
    // fixture holds.
    EXPECT_EQ(encodeOk(doc.data), bytes);
}

TEST(DataFileRoundTrip, FileAsQuorbMcpWritesIt)
{
    const DecodedDocument doc = decodeOk(readFixture("mcp-written.json"));
    EXPECT_TRUE(doc.faults.isEmpty());
    ASSERT_EQ(doc.data.transactions.size(), 2);
    const Transaction& t = doc.data.transactions[0];
    EXPECT_EQ(t.payee, QString::fromUtf8("Caf\u00e9 Luna"));
    EXPECT_EQ(t.date, utc(2025, 3, 1, 19, 15));
    // QList::value returns a default id when accounts is empty, so this also catches an accounts
    // list that failed to load.
    EXPECT_EQ(t.accountID, doc.data.accounts.value(0).id);
    EXPECT_FALSE(doc.data.transactions[1].accountID);
    EXPECT_EQ(doc.data.transactions[1].date, utc(2025, 2, 28, 7).addMSecs(250));
    EXPECT_EQ(doc.data.fxRates.value("USD"), 1.0);
    EXPECT_EQ(doc.data.settings.userName, "Sam");

    const QByteArray saved = encodeOk(doc.data);
    // Matched as literal text, so the spacing around the colon and the upper-case id are both part
    // of the check.
    EXPECT_TRUE(saved.contains("\"id\" : \"0E8F7D6C-5B4A-4321-8FED-CBA987654321\""));
    EXPECT_TRUE(saved.contains("\"date\" : \"2025-03-01T19:15:00Z\""));
    // The 07:00:00.250 date read above is written back as 07:00:00Z, so sub-second parts are
    // dropped on save.
    EXPECT_TRUE(saved.contains("\"date\" : \"2025-02-28T07:00:00Z\""));
}

TEST(DataFileRoundTrip, HandEditedFileKeepsWhatItCan)
{
    const DecodedDocument doc = decodeOk(readFixture("hand-edited.json"));
    // Despite its hand formatting, this fixture may not fall back anywhere. On failure the fault
    // places are printed comma-joined.
    EXPECT_TRUE(doc.faults.isEmpty()) << doc.faults.places().join(',').toStdString();
    const AppData& d = doc.data;
    ASSERT_EQ(d.transactions.size(), 2);
    // The expected payee holds an accented letter, escaped quotes, a slash and a tab, and each of
    // these must unescape.
    EXPECT_EQ(d.transactions[0].payee, QString::fromUtf8("Caf\u00e9 \"Noir\" / Bar\ttab"));
    EXPECT_EQ(d.transactions[1].amount, -5);
    EXPECT_EQ(d.wishlist.value(0).priority, WishPriority::Medium);
    EXPECT_EQ(d.wishlist.value(0).price, 1000);
    EXPECT_EQ(d.goals.value(0).name, "Emergency Fund");
    EXPECT_EQ(d.recurring.value(0).frequency, RecurFrequency::Biweekly);
    EXPECT_EQ(d.debts.value(0).remaining(), 750);
    // A key with non-ASCII text must come through unchanged as a key.
    EXPECT_EQ(d.fxRates.value(QString::fromUtf8("\u20ACuro")), 2);
    EXPECT_EQ(d.settings.googleTokenExpiry, utc(2025, 1, 1));
    EXPECT_EQ(d.settings.subcategories.value("Dining"), (QList<QString>{"Lunch", "Dinner"}));
}

TEST(DataFileRoundTrip, FaultyFileReportsEachFallBack)
{
    const DecodedDocument doc = decodeOk(readFixture("faulty-lists.json"));
    // QStringList equality is ordered, so the places must appear in exactly this order.
    EXPECT_EQ(doc.faults.places(),
              (QStringList{"transactions", "recurring", "fxRates", "settings.baseCurrency", "settings.subcategories"}));
    // transactions is listed as a fault, yet two records remain. Recurring ends up empty, while
    // budgets and the settings values left untouched load normally.
    ASSERT_EQ(doc.data.transactions.size(), 2);
    EXPECT_EQ(doc.data.transactions[1].payee, "Good too");
    EXPECT_TRUE(doc.data.recurring.isEmpty());
    EXPECT_EQ(doc.data.budgets.size(), 1);
    EXPECT_EQ(doc.data.settings.userName, "Kofi");
    EXPECT_EQ(doc.data.settings.roundUpTo, 5);
}

TEST(DataFileRoundTrip, EveryFieldSurvivesAtWholeSeconds)
{
    // The clock is fixed at a whole second, in line with the test's claim that only whole-second
    // values round-trip.
    ScopedClock clock(utc(2025, 5, 5, 5, 5, 5));
    AppData d;
    Transaction t;
    t.payee = "P";
    t.category = "C";
    t.subcategory = "S";
    t.amount = 3.14;
    t.currency = "GHS";
    t.type = TxType::Transfer;
    // A newline and a character outside the Basic Multilingual Plane exercise string escaping on
    // write.
    t.note = QString::fromUtf8("multi\nline \U0001F4B0");
    t.accountID = QUuid::createUuid();
    t.transferAccountID = QUuid::createUuid();
    t.tags = {"x", "y"};
    // Default-constructed records such as Split{} and Transaction{} sit beside filled ones, so
    // default values must round-trip too.
    t.splits = {Split{QUuid::createUuid(), "A", "a", 1.0}, Split{}};
    t.attachment = "r.jpg";
    t.image = "i.png";
    t.cleared = true;
    t.companions = {"Ama"};
    d.transactions = {t, Transaction{}};
    d.budgets = {Budget{QUuid::createUuid(), "Dining", "Lunch", 200, "n", true}};
    WishlistItem w;
    w.targetDate = utc(2026, 1, 2);
    w.priority = WishPriority::Dream;
    d.wishlist = {w};
    d.recurring = {RecurringRule{}};
    SavingsGoal g;
    g.targetDate = utc(2027, 1, 1);
    g.recurring = true;
    d.goals = {g};
    d.contacts = {Contact{}};
    Account a;
    a.type = AccountType::MobileMoney;
    d.accounts = {a};
    Debt debt;
    debt.kind = DebtKind::OwedToMe;
    debt.dueDate = utc(2025, 12, 1);
    debt.payments = {DebtPayment{}};
    debt.installmentFrequency = RecurFrequency::Weekly;
    d.debts = {debt};
    d.rules = {CategoryRule{}};
    d.reports = {SavedReport{}};
    Holding h;
    h.kind = HoldingKind::Other;
    d.holdings = {h};
    d.fxRates = {{"USD", 1}, {"EUR", 1.0842}};
    // Refers to the goal above, so an id reference between records is carried through as well.
    d.settings.roundUpGoalID = g.id;
    d.settings.googleTokenExpiry = utc(2025, 5, 6);
    d.settings.subcategories = {{"Dining", {"Lunch"}}};
    d.settings.accountLogos = {{"K", "v"}};
    d.settings.monthlyIncomeHint = 4200.5;

    const DecodedDocument back = decodeOk(encodeOk(d));
    EXPECT_TRUE(back.faults.isEmpty());
    // The whole model is compared with AppData's operator==, so any field that is lost or altered
    // fails here.
    EXPECT_EQ(back.data, d);
}
