/*
 * Checks the three-way merge of a base document, the application's copy ("mine") and the copy
 * found on disk ("theirs"). The first tests call mergeDocuments directly. The store tests instead
 * let another writer change the file under the shared lock, between a settled save and the store's
 * next edit. Each table-driven case builds one base, copies it to both sides, applies each side's
 * edit, merges and inspects the result. Where both sides change the same field, the cases expect
 * the application's value to win. Where only one side changes something, they expect that side's
 * value.
 */
#include "StoreTestSupport.h"

#include "core/finance/RecurringPosting.h"
#include "core/store/DocumentMerge.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

using namespace kv;
using namespace kv::test;

namespace {

// A fixed UTC moment keeps every date and day offset below the same on every run and in every time
// zone.
const QDateTime kMergeDay = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);

// Four transactions T0 to T3, dated one day apart going back from kMergeDay with amounts 10 to 13,
// one goal with 10 saved, and two rates. Later tests rely on these numbers: for example, 10 saved
// plus 5 from the other writer gives 15.
AppData baseDoc()
{
    AppData d;
    for (int i = 0; i < 4; ++i)
        d.transactions.append(makeTx(QStringLiteral("T%1").arg(i), kMergeDay.addDays(-i), 10 + i));
    SavingsGoal g;
    g.name = QStringLiteral("Bike");
    g.saved = 10;
    d.goals.append(g);
    d.fxRates.insert(QStringLiteral("USD"), 1);
    d.fxRates.insert(QStringLiteral("EUR"), 1.1);
    return d;
}

// Payees in document order, so a check covers both which records survive and where they sit.
QStringList payeesOf(const AppData& d)
{
    QStringList out;
    for (const Transaction& t : d.transactions)
        out << t.payee;
    return out;
}

} // namespace

TEST(DocumentMerge, ThreeWayCases)
{
    // mine and theirs each mutate their own copy of baseDoc; check inspects the merged document.
    struct Case
    {
        const char* name;
        std::function<void(AppData&)> mine;
        std::function<void(AppData&)> theirs;
        std::function<void(const AppData&)> check;
    };
    const Case cases[] = {
        {"disjoint edits of one record merge field by field",
         [](AppData& d) { d.transactions[1].note = QStringLiteral("mine"); },
         [](AppData& d) { d.transactions[1].amount = 99; },
         [](const AppData& r) {
             EXPECT_EQ(r.transactions[1].note, QStringLiteral("mine"));
             EXPECT_EQ(r.transactions[1].amount, 99);
         }},
        {"same field changed on both sides: the application wins", [](AppData& d) { d.goals[0].saved = 20; },
         [](AppData& d) { d.goals[0].saved = 15; }, [](const AppData& r) { EXPECT_EQ(r.goals[0].saved, 20); }},
        {"additions of both sides are kept, the disk's in its place",
         [](AppData& d) { d.transactions.prepend(makeTx(QStringLiteral("M"), kMergeDay.addDays(1))); },
         [](AppData& d) { d.transactions.insert(2, makeTx(QStringLiteral("D"), kMergeDay.addDays(-1))); },
         [](const AppData& r) {
             // "M" was put first here and "D" at index 2 on disk, so D stays right after T1 where
             // the disk placed it.
             EXPECT_EQ(payeesOf(r), (QStringList{"M", "T0", "T1", "D", "T2", "T3"}));
         }},
        {"deletions of both sides are kept", [](AppData& d) { d.transactions.removeAt(0); },
         [](AppData& d) { d.transactions.removeAt(3); },
         [](const AppData& r) {
             // T0 was removed here and T3 on disk; both removals hold and only T1 and T2 remain.
             EXPECT_EQ(payeesOf(r), (QStringList{"T1", "T2"}));
         }},
        {"a record deleted here but changed there survives", [](AppData& d) { d.transactions.removeAt(2); },
         [](AppData& d) { d.transactions[2].note = QStringLiteral("edited elsewhere"); },
         [](const AppData& r) {
             // T2 was deleted here but edited on disk. The edit outweighs the deletion, so all
             // four records remain and T2 keeps its place with the disk's note.
             ASSERT_EQ(r.transactions.size(), 4);
             EXPECT_EQ(r.transactions[2].note, QStringLiteral("edited elsewhere"));
         }},
        {"settings and rates merge per key",
         [](AppData& d) {
             d.settings.userName = QStringLiteral("Ann");
             d.fxRates.insert(QStringLiteral("EUR"), 1.2);
         },
         [](AppData& d) {
             d.settings.notificationsEnabled = true;
             d.fxRates.insert(QStringLiteral("GBP"), 1.3);
             d.fxRates.remove(QStringLiteral("USD"));
         },
         [](const AppData& r) {
             // Each key takes the side that changed it. The name and EUR come from here;
             // notifications, the added GBP and the removed USD come from disk.
             EXPECT_EQ(r.settings.userName, QStringLiteral("Ann"));
             EXPECT_TRUE(r.settings.notificationsEnabled);
             EXPECT_EQ(r.fxRates.value(QStringLiteral("EUR")), 1.2);
             EXPECT_EQ(r.fxRates.value(QStringLiteral("GBP")), 1.3);
             EXPECT_FALSE(r.fxRates.contains(QStringLiteral("USD")));
         }},
        {"a list only the disk side touched takes the disk's",
         [](AppData& d) { d.settings.userName = QStringLiteral("x"); }, [](AppData& d) { d.goals.clear(); },
         [](const AppData& r) { EXPECT_TRUE(r.goals.isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh base, so one case's edits cannot leak into the next.
        const AppData base = baseDoc();
        AppData mine = base;
        AppData theirs = base;
        c.mine(mine);
        c.theirs(theirs);
        // The arguments run base, then the application's copy, then the disk's; the cases' idea of
        // which side wins follows this order.
        auto merged = mergeDocuments(base, mine, theirs);
        // The assertion ends the case before value() is read from a failed result.
        ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
        c.check(merged.value());
    }
}

namespace {

// A list of records a record holds, reached the same way whichever it is: the three-way merge must
// match a debt's payments by id as it matches the document's own records, while a transaction's
// splits go with its amount as one value, taken whole from one side.
struct NestedList
{
    const char* name;
    // True when elements are matched by id across sides, as a debt's payments are. False for
    // splits, which the test then compares as the whole transaction instead of through texts.
    bool mergedById;
    std::function<void(AppData&)> make; // one record holding three, texts "P0" to "P2"
    // Each element's text in order: a payment's note or a split's subcategory. The other accessors
    // below work by index, so one table of cases runs on both kinds of list.
    std::function<QStringList(const AppData&)> texts;
    std::function<void(AppData&, qsizetype, const QString&)> setText;
    std::function<void(AppData&, qsizetype, double)> setAmount;
    std::function<double(const AppData&, qsizetype)> amount;
    std::function<void(AppData&, qsizetype)> remove;
    std::function<void(AppData&, const QString&)> add;
};

// Entry 0 is a debt of 900 with three payments of 100; the store test below reuses it through
// kNestedLists[0]. Entry 1 is a transaction of 300 with three splits of 100.
const NestedList kNestedLists[] = {
    {"a debt's payments", true,
     [](AppData& d) {
         Debt debt;
         debt.title = QStringLiteral("Car");
         debt.principal = 900;
         for (int i = 0; i < 3; ++i) {
             DebtPayment p;
             p.date = kMergeDay.addDays(i);
             p.amount = 100;
             p.note = QStringLiteral("P%1").arg(i);
             debt.payments.append(p);
         }
         d.debts = {debt};
     },
     [](const AppData& d) {
         QStringList out;
         for (const DebtPayment& p : d.debts.at(0).payments)
             out << p.note;
         return out;
     },
     [](AppData& d, qsizetype i, const QString& text) { d.debts[0].payments[i].note = text; },
     [](AppData& d, qsizetype i, double amount) { d.debts[0].payments[i].amount = amount; },
     [](const AppData& d, qsizetype i) { return d.debts.at(0).payments.at(i).amount; },
     [](AppData& d, qsizetype i) { d.debts[0].payments.removeAt(i); },
     [](AppData& d, const QString& text) {
         DebtPayment p;
         p.date = kMergeDay;
         p.amount = 5;
         p.note = text;
         d.debts[0].payments.append(p);
     }},
    {"a transaction's splits", false,
     [](AppData& d) {
         // The amount 300 equals the three splits of 100, so the base transaction's splits add up.
         Transaction tx = makeTx(QStringLiteral("Market"), kMergeDay, 300);
         for (int i = 0; i < 3; ++i) {
             Split s;
             s.category = QStringLiteral("Food");
             s.subcategory = QStringLiteral("P%1").arg(i);
             s.amount = 100;
             tx.splits.append(s);
         }
         d.transactions = {tx};
     },
     [](const AppData& d) {
         QStringList out;
         for (const Split& s : d.transactions.at(0).splits)
             out << s.subcategory;
         return out;
     },
     [](AppData& d, qsizetype i, const QString& text) { d.transactions[0].splits[i].subcategory = text; },
     [](AppData& d, qsizetype i, double amount) { d.transactions[0].splits[i].amount = amount; },
     [](const AppData& d, qsizetype i) { return d.transactions.at(0).splits.at(i).amount; },
     [](AppData& d, qsizetype i) { d.transactions[0].splits.removeAt(i); },
     [](AppData& d, const QString& text) {
         Split s;
         s.category = QStringLiteral("Fun");
         s.subcategory = text;
         s.amount = 5;
         d.transactions[0].splits.append(s);
     }},
};

} // namespace

TEST(DocumentMerge, ListsInsideRecordsMergeByIdAsTheDocumentsListsDo)
{
    struct Case
    {
        const char* name;
        std::function<void(const NestedList&, AppData&)> mine;
        std::function<void(const NestedList&, AppData&)> theirs;
        QStringList texts;
        // Optional extra check, run only for lists merged by id.
        std::function<void(const NestedList&, const AppData&)> check = {};
    };
    // Expected texts apply to lists merged by id. In the both-added case the application's
    // addition lands last, after the disk's.
    const Case cases[] = {
        {"deleted there, another edited here: stays deleted",
         [](const NestedList& l, AppData& d) { l.setText(d, 2, QStringLiteral("P2 here")); },
         [](const NestedList& l, AppData& d) { l.remove(d, 1); },
         {"P0", "P2 here"}},
        {"deleted here, another edited there: stays deleted, the edit kept",
         [](const NestedList& l, AppData& d) { l.remove(d, 1); },
         [](const NestedList& l, AppData& d) { l.setText(d, 2, QStringLiteral("P2 there")); },
         {"P0", "P2 there"}},
        {"added on both sides: both kept, the disk's after its neighbour",
         [](const NestedList& l, AppData& d) { l.add(d, QStringLiteral("Mine")); },
         [](const NestedList& l, AppData& d) { l.add(d, QStringLiteral("Theirs")); },
         {"P0", "P1", "P2", "Theirs", "Mine"}},
        {"deleted on both sides",
         [](const NestedList& l, AppData& d) { l.remove(d, 0); },
         [](const NestedList& l, AppData& d) { l.remove(d, 2); },
         {"P1"}},
        {"deleted there but changed here: the change stays",
         [](const NestedList& l, AppData& d) { l.setText(d, 1, QStringLiteral("P1 here")); },
         [](const NestedList& l, AppData& d) { l.remove(d, 1); },
         {"P0", "P1 here", "P2"}},
        {"one element changed on both sides in different fields: both changes",
         [](const NestedList& l, AppData& d) { l.setText(d, 0, QStringLiteral("P0 here")); },
         [](const NestedList& l, AppData& d) { l.setAmount(d, 0, 99); },
         {"P0 here", "P1", "P2"},
         [](const NestedList& l, const AppData& r) { EXPECT_EQ(l.amount(r, 0), 99); }},
        {"one field changed on both sides: the application's",
         [](const NestedList& l, AppData& d) { l.setText(d, 0, QStringLiteral("mine")); },
         [](const NestedList& l, AppData& d) { l.setText(d, 0, QStringLiteral("theirs")); },
         {"mine", "P1", "P2"}},
    };
    // Every case runs on both lists, so the seven cases give fourteen merges.
    for (const NestedList& list : kNestedLists) {
        for (const Case& c : cases) {
            // The trace names both the list and the case, so a failure says which pair broke.
            SCOPED_TRACE(std::string(list.name) + ": " + c.name);
            AppData base;
            list.make(base);
            AppData mine = base;
            AppData theirs = base;
            c.mine(list, mine);
            c.theirs(list, theirs);
            auto merged = mergeDocuments(base, mine, theirs);
            ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
            // Texts and the extra check are never consulted for splits. Every case touches the
            // splits on both sides, so the application's copy is expected unchanged.
            if (!list.mergedById) {
                // Both sides changed the splits: the application's amount and splits, whole.
                EXPECT_EQ(merged.value().transactions, mine.transactions);
                continue;
            }
            // Both lists are joined with " | " into one string, so a mismatch prints them whole.
            EXPECT_EQ(list.texts(merged.value()).join(QStringLiteral(" | ")).toStdString(),
                      c.texts.join(QStringLiteral(" | ")).toStdString());
            if (c.check)
                c.check(list, merged.value());
        }
    }
}

namespace {

Split split(const QString& category, double amount)
{
    Split s;
    s.category = category;
    s.amount = amount;
    return s;
}

// A transaction's splits in order, as "Category amount" texts.
QStringList splitTexts(const Transaction& tx)
{
    QStringList out;
    for (const Split& s : tx.splits)
        out << QStringLiteral("%1 %2").arg(s.category).arg(s.amount);
    return out;
}

// Compared for exact equality with the amount; every amount in the cases is a whole number, which
// a double holds exactly.
double splitSum(const Transaction& tx)
{
    double sum = 0;
    for (const Split& s : tx.splits)
        sum += s.amount;
    return sum;
}

// Finds the first split with that category. If there is none, it records a non-fatal failure and
// falls back to the first split, so the case carries on.
Split& splitOf(Transaction& tx, const QString& category)
{
    for (Split& s : tx.splits) {
        if (s.category == category)
            return s;
    }
    ADD_FAILURE() << "no split " << category.toStdString();
    return tx.splits.first();
}

// Removes every split in that category, not just the first.
void removeSplit(Transaction& tx, const QString& category)
{
    tx.splits.removeIf([&](const Split& s) { return s.category == category; });
}

// 100 in Food 60 and Fun 40.
Transaction splitSpending()
{
    // Amount 100, split as 60 plus 40, so the base adds up.
    Transaction tx = makeTx(QStringLiteral("Market"), kMergeDay, 100);
    tx.splits = {split(QStringLiteral("Food"), 60), split(QStringLiteral("Fun"), 40)};
    return tx;
}

} // namespace

// Each side's edit of a transaction keeps its splits adding up to its amount; the merge must too. The
// amount and the splits are one value: changed on one side, that side's; changed on both, the
// application's, as for a field both sides changed. Nothing else of the record is taken as a whole.
TEST(DocumentMerge, ATransactionsAmountAndSplitsMergeAsOneValue)
{
    struct Case
    {
        const char* name;
        // Applied to the base before it is copied, so both sides start from the edited
        // transaction; the two cases that clear it start with no splits.
        std::function<void(Transaction&)> base = {}; // from splitSpending()
        std::function<void(Transaction&)> mine;
        std::function<void(Transaction&)> theirs;
        double amount;
        QStringList splits;
        QString note = {};
    };
    const Case cases[] = {
        {"a split removed and another retargeted here, the amount and a split changed there",
         {},
         [](Transaction& t) {
             // This side has 100 in Food alone, and the disk side has 90 as 60 plus 30. Both
             // changed the pair, so the application's 100 and Food 100 are expected, never 100
             // beside a 30.
             removeSplit(t, QStringLiteral("Fun"));
             splitOf(t, QStringLiteral("Food")).amount = 100;
         },
         [](Transaction& t) {
             t.amount = 90;
             splitOf(t, QStringLiteral("Fun")).amount = 30;
         },
         100,
         {"Food 100"}},
        {"a split added on each side with the amount raised",
         {},
         [](Transaction& t) {
             // Both sides raise the amount to 110 but add different splits. Taking the
             // application's pair whole gives Gifts and no Travel, so the splits sum to 110 rather
             // than 120.
             t.amount = 110;
             t.splits.append(split(QStringLiteral("Gifts"), 10));
         },
         [](Transaction& t) {
             t.amount = 110;
             t.splits.append(split(QStringLiteral("Travel"), 10));
         },
         110,
         {"Food 60", "Fun 40", "Gifts 10"}},
        {"every split removed here, one split edited there",
         {},
         [](Transaction& t) { t.splits.clear(); },
         [](Transaction& t) {
             // The disk side edits the splits while this side cleared them; both changed the pair,
             // so the application's empty list with amount 100 wins.
             splitOf(t, QStringLiteral("Food")).amount = 70;
             splitOf(t, QStringLiteral("Fun")).amount = 30;
         },
         100,
         {}},
        {"every split removed there, one split edited here",
         {},
         [](Transaction& t) {
             // The mirror of the case above: the application's 70 and 30 win over the disk's empty
             // list.
             splitOf(t, QStringLiteral("Food")).amount = 70;
             splitOf(t, QStringLiteral("Fun")).amount = 30;
         },
         [](Transaction& t) { t.splits.clear(); },
         100,
         {"Food 70", "Fun 30"}},
        {"the amount changed here, splits made there",
         [](Transaction& t) { t.splits.clear(); },
         [](Transaction& t) { t.amount = 120; },
         [](Transaction& t) {
             // The base has no splits here. The application's 120 with no splits wins over the
             // disk's 60 plus 40, which would not add up to 120.
             t.splits = {split(QStringLiteral("Food"), 60), split(QStringLiteral("Fun"), 40)};
         },
         120,
         {}},
        {"splits made here, the amount changed there",
         [](Transaction& t) { t.splits.clear(); },
         [](Transaction& t) {
             // The application's 60 plus 40 with the unchanged 100 wins over the disk's 120.
             t.splits = {split(QStringLiteral("Food"), 60), split(QStringLiteral("Fun"), 40)};
         },
         [](Transaction& t) { t.amount = 120; },
         100,
         {"Food 60", "Fun 40"}},
        {"only the disk side changed them: its pair, the note from here",
         {},
         [](Transaction& t) { t.note = QStringLiteral("here"); },
         [](Transaction& t) {
             // Only the disk changed the pair, so its 90 as 60 plus 30 is taken, while the note
             // edited here is still kept field by field.
             t.amount = 90;
             splitOf(t, QStringLiteral("Fun")).amount = 30;
         },
         90,
         {"Food 60", "Fun 30"},
         QStringLiteral("here")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData base;
        base.transactions = {splitSpending()};
        if (c.base)
            c.base(base.transactions[0]);
        AppData mine = base;
        AppData theirs = base;
        c.mine(mine.transactions[0]);
        c.theirs(theirs.transactions[0]);
        auto merged = mergeDocuments(base, mine, theirs);
        ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
        ASSERT_EQ(merged.value().transactions.size(), 1);
        const Transaction& tx = merged.value().transactions.at(0);
        EXPECT_EQ(tx.amount, c.amount);
        EXPECT_EQ(splitTexts(tx).join(QStringLiteral(" | ")).toStdString(),
                  c.splits.join(QStringLiteral(" | ")).toStdString());
        // An empty list leaves the amount standing alone, so the sum is checked only when splits
        // remain.
        if (!tx.splits.isEmpty()) {
            EXPECT_EQ(splitSum(tx), tx.amount) << "the splits do not add up to the amount";
        }
        // The note is checked in every case and defaults to empty, so a note taken from the wrong
        // side would show.
        EXPECT_EQ(tx.note, c.note);
    }
}

namespace {

// A document whose rent has been due since 1 April, beside one ordinary transaction.
AppData rentDueSinceApril()
{
    // The bakery purchase is not paid to "Rent", so rentPostings ignores it; it only adds one to
    // the total count checked below.
    AppData d;
    d.transactions = {makeTx(QStringLiteral("Bakery"), kMergeDay.addDays(-20), 4)};
    RecurringRule rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 1200;
    rent.category = QStringLiteral("Bills");
    rent.frequency = RecurFrequency::Monthly;
    // The rule's first due date is 1 April, 09:00 UTC. Monthly posting then steps to the 1st of
    // each later month at the same time.
    rent.nextDate = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    d.recurring = {rent};
    return d;
}

// Selects postings by payee, so it counts on each posting carrying the rule's name. The pointers
// point into d.transactions and hold only while d is unchanged.
QList<const Transaction*> rentPostings(const AppData& d)
{
    QList<const Transaction*> out;
    for (const Transaction& t : d.transactions) {
        if (t.payee == QStringLiteral("Rent"))
            out.append(&t);
    }
    return out;
}

// Matches on the id RecurringPosting::postingId derives from the rule's id and the due date (the
// 1st of the month, 2026, 09:00 UTC). Because it goes by id, it still finds a posting whose date
// one side moved. It returns nullptr when that month was not posted.
const Transaction* postingOn(const AppData& d, int month)
{
    for (const Transaction* t : rentPostings(d)) {
        if (t->id ==
            RecurringPosting::postingId(d.recurring.at(0).id, QDateTime(QDate(2026, month, 1), QTime(9, 0), Qt::UTC)))
            return t;
    }
    return nullptr;
}

// Writable access for the edit lambdas, which only ask for May, a month every case has posted.
Transaction& postingIn(AppData& d, int month)
{
    return *const_cast<Transaction*>(postingOn(d, month));
}

} // namespace

// Two devices start from one copy of the document and each posts the rent that has come due before
// it saves. Whichever side's copy is on disk when the other saves, each rule and date ends as one
// posting: the same dates, one side a date further (either side), a posting one side edited, moved
// or both edited in different fields; the rule's next date is the later one, and posting again
// afterwards adds nothing.
TEST(DocumentMerge, TwoDevicesPostingOneRuleFromOneBaseKeepOnePostingPerDate)
{
    // Starting on 15 June posts April, May and June and moves the next date to 1 July. Starting on
    // 2 July also posts July and moves it to 1 August.
    const QDateTime june = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    const QDateTime july = QDateTime(QDate(2026, 7, 2), QTime(12, 0), Qt::UTC);
    struct Case
    {
        const char* name;
        QDateTime mineNow;
        QDateTime theirsNow;
        std::function<void(AppData&)> mine = {};   // after its posting
        std::function<void(AppData&)> theirs = {}; // after its posting
        // The defaults fit two June starts: three postings and a next date in July.
        QList<int> months = {4, 5, 6};
        int nextMonth = 7;
        // Receives the merged May posting, for cases that edited it.
        std::function<void(const Transaction& may)> may = {};
    };
    const Case cases[] = {
        {"the same dates", june, june},
        {"this side one date further", july, june, {}, {}, {4, 5, 6, 7}, 8},
        {"the disk side one date further", june, july, {}, {}, {4, 5, 6, 7}, 8},
        {"this side's posting edited",
         june,
         june,
         [](AppData& d) {
             postingIn(d, 5).amount = 1250;
             postingIn(d, 5).note = QStringLiteral("paid late");
         },
         {},
         {4, 5, 6},
         7,
         [](const Transaction& may) {
             EXPECT_EQ(may.amount, 1250);
             EXPECT_EQ(may.note, QStringLiteral("paid late"));
         }},
        {"the disk side's posting edited",
         june,
         june,
         {},
         [](AppData& d) {
             postingIn(d, 5).amount = 1250;
             postingIn(d, 5).note = QStringLiteral("paid late");
         },
         {4, 5, 6},
         7,
         [](const Transaction& may) {
             EXPECT_EQ(may.amount, 1250);
             EXPECT_EQ(may.note, QStringLiteral("paid late"));
         }},
        {"each side edited a different field",
         june,
         july,
         [](AppData& d) { postingIn(d, 5).category = QStringLiteral("Housing"); },
         [](AppData& d) { postingIn(d, 5).cleared = true; },
         {4, 5, 6, 7},
         8,
         [](const Transaction& may) {
             EXPECT_EQ(may.category, QStringLiteral("Housing"));
             EXPECT_TRUE(may.cleared);
             EXPECT_EQ(may.amount, 1200);
         }},
        {"the disk side moved its posting to another day",
         july,
         june,
         {},
         [](AppData& d) { postingIn(d, 5).date = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC); },
         {4, 5, 6, 7},
         8,
         [](const Transaction& may) { EXPECT_EQ(may.date, QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppData base = rentDueSinceApril();
        AppData mine = base;
        AppData theirs = base;
        // Each side posts on its own from the same base, so for every shared date both create a
        // posting with the same derived id.
        RecurringPosting::processRecurring(mine, c.mineNow);
        RecurringPosting::processRecurring(theirs, c.theirsNow);
        if (c.mine)
            c.mine(mine);
        if (c.theirs)
            c.theirs(theirs);
        auto merged = mergeDocuments(base, mine, theirs);
        ASSERT_TRUE(merged.ok()) << merged.error().description().toStdString();
        AppData& d = merged.value();

        // One posting per month and no more: both sides' postings for a date must end as one.
        ASSERT_EQ(rentPostings(d).size(), c.months.size());
        for (const int month : c.months)
            ASSERT_NE(postingOn(d, month), nullptr) << "month " << month;
        // The rule's next date is the later of the two sides', e.g. 1 August when either side
        // started on 2 July.
        EXPECT_EQ(d.recurring.at(0).nextDate, QDateTime(QDate(2026, c.nextMonth, 1), QTime(9, 0), Qt::UTC));
        // The rent postings plus the one bakery transaction.
        EXPECT_EQ(d.transactions.size(), c.months.size() + 1);
        if (c.may)
            c.may(*postingOn(d, 5));

        // The merged document posts nothing more at the later of the two starts.
        const QDateTime later = std::max(c.mineNow, c.theirsNow);
        // If a duplicate or a lost next date had slipped through, posting again at the later start
        // would post something; zero means it is up to date.
        EXPECT_EQ(RecurringPosting::processRecurring(d, later).posted, 0);
    }
}

using ConcurrentWriter = StoreFixture;

// The editor here removes a split and gives its share to the other while another device lowers the
// amount and that split: the save writes one side's amount and splits, never 100 + 30 of 90.
TEST_F(ConcurrentWriter, ATransactionsSplitsStayWithItsAmountThroughASave)
{
    auto store = makeStore(150);
    AppData doc;
    doc.transactions = {splitSpending()};
    store->setData(doc);
    // The first save must finish, so the disk write below comes after what the store last wrote.
    ASSERT_TRUE(settle(*store));
    {
        // Takes the same lock file beside the data file, waiting up to 5000 ms. The lock is held
        // for the whole read and write and released at the end of the block.
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        AppData elsewhere = decodeFile(localFile());
        // The disk side lowers the amount to 90 and Fun to 30, which still adds up as 60 plus 30.
        elsewhere.transactions[0].amount = 90;
        splitOf(elsewhere.transactions[0], QStringLiteral("Fun")).amount = 30;
        ASSERT_TRUE(fileops::writeAtomically(localFile(), DataFile::encode(elsewhere).value()).ok());
    }
    // The copy comes from the store's data, which still shows 100 as 60 plus 40.
    Transaction edited = store->data().transactions.at(0);
    removeSplit(edited, QStringLiteral("Fun"));
    splitOf(edited, QStringLiteral("Food")).amount = 100;
    ASSERT_EQ(store->update(edited), RecordWrite::Written);
    ASSERT_TRUE(settle(*store));

    // Both the file and the store's in-memory document must hold the merged result.
    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        ASSERT_EQ(d.transactions.size(), 1);
        // Both sides changed the pair, so the application's 100 with Food 100 alone is expected.
        EXPECT_EQ(d.transactions[0].amount, 100);
        EXPECT_EQ(splitTexts(d.transactions[0]), QStringList{QStringLiteral("Food 100")});
    }
    // Nothing is left to save: the merged document is what was written.
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

// Another device deleted a payment of a debt; here the user then edited another payment of the
// same debt. The save merges the two: the deleted payment stays deleted (it came back, 3 of 3).
TEST_F(ConcurrentWriter, APaymentDeletedElsewhereStaysDeletedWhenAnotherIsEditedHere)
{
    auto store = makeStore(150);
    AppData doc;
    // A debt of 900 with three payments of 100, noted P0 to P2.
    kNestedLists[0].make(doc);
    store->setData(doc);
    ASSERT_TRUE(settle(*store));

    {
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        AppData elsewhere = decodeFile(localFile());
        // The disk side drops P1.
        elsewhere.debts[0].payments.removeAt(1);
        ASSERT_TRUE(fileops::writeAtomically(localFile(), DataFile::encode(elsewhere).value()).ok());
    }
    // Index 2 is P2 in the application's copy, which still holds all three payments.
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts[0].payments[2].note = QStringLiteral("P2 here"); });
    ASSERT_TRUE(settle(*store));

    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        EXPECT_EQ(kNestedLists[0].texts(d).join(QStringLiteral(" | ")).toStdString(), "P0 | P2 here");
        // Two payments of 100 remain, so 900 minus 200 leaves 700.
        EXPECT_EQ(d.debts[0].remaining(), 700);
    }
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

// Writes the file the way QuorbMCP does: untyped JSON, under the shared lock, atomically.
static void mcpAddTransactionAndGoalSaving(const QString& file, const QUuid& goalId)
{
    // The same lock file the store uses, found next to the data file.
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    // An ASSERT in a void helper returns only from the helper; the test goes on and fails on its
    // own later checks.
    ASSERT_TRUE(lock.tryLock(5000));
    QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
    QJsonArray txs = root.value(QStringLiteral("transactions")).toArray();
    // A new transaction with a fixed id is put first, written as plain JSON fields rather than
    // through the document types.
    txs.prepend(QJsonObject{{"id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"},
                            {"date", "2026-04-02T09:30:00+02:00"},
                            {"payee", "From MCP"},
                            {"category", "Food"},
                            {"amount", 7.5},
                            {"currency", "USD"},
                            {"type", "Expense"},
                            {"note", ""}});
    root.insert(QStringLiteral("transactions"), txs);
    QJsonArray goals = root.value(QStringLiteral("goals")).toArray();
    for (qsizetype i = 0; i < goals.size(); ++i) {
        QJsonObject g = goals[i].toObject();
        // Only the goal with the store's id gets 5 more saved; the other fields of that goal are
        // written back as they were read.
        if (QUuid(g.value(QStringLiteral("id")).toString()) == goalId) {
            g.insert(QStringLiteral("saved"), g.value(QStringLiteral("saved")).toDouble() + 5);
            goals[i] = g;
        }
    }
    root.insert(QStringLiteral("goals"), goals);
    ASSERT_TRUE(fileops::writeAtomically(file, QJsonDocument(root).toJson()).ok());
}

TEST_F(ConcurrentWriter, BothSidesChangesEndUpInTheFileAndTheStore)
{
    auto store = makeStore(150);
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    // The goal's id is read from the store, so the JSON writer can find the same goal.
    const QUuid goalId = store->data().goals.first().id;

    // The application has unsaved edits while QuorbMCP writes.
    store->add(makeTx(QStringLiteral("From app"), kMergeDay.addDays(2)));
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals[0].name = QStringLiteral("Road bike"); });
    mcpAddTransactionAndGoalSaving(localFile(), goalId);
    ASSERT_TRUE(settle(*store));

    for (const AppData& d : {decodeFile(localFile()), store->data()}) {
        const QStringList p = payeesOf(d);
        EXPECT_TRUE(p.contains(QStringLiteral("From app")));
        EXPECT_TRUE(p.contains(QStringLiteral("From MCP")));
        // Four base transactions, plus one from the application and one from the disk.
        EXPECT_EQ(p.size(), 6);
        ASSERT_EQ(d.goals.size(), 1);
        // 10 saved plus the disk's 5 gives 15, while the name edited here survives: two fields of
        // one goal, one from each side.
        EXPECT_EQ(d.goals[0].saved, 15);
        EXPECT_EQ(d.goals[0].name, QStringLiteral("Road bike"));
    }
    // The merged document is what is on disk; nothing more needs saving.
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

TEST_F(ConcurrentWriter, EditsDuringAMergingSaveAreNotLost)
{
    auto store = makeStore(10);
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    const QUuid goalId = store->data().goals.first().id;
    // The disk changes before the edit below, so the save that edit starts has to merge.
    mcpAddTransactionAndGoalSaving(localFile(), goalId);
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("one"); });
    // Keep editing while the save that merges runs, and while those after it run.
    ASSERT_TRUE(waitUntil([&] { return store->saves().isSaving(); }));
    // Twenty note edits on T0, with events processed between them, so saves and edits interleave.
    for (int i = 0; i < 20; ++i) {
        store->edit(DocumentChange::Transactions,
                    [i](AppData& d) { d.transactions[0].note = QStringLiteral("edit %1").arg(i); });
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(settle(*store));
    const AppData onDisk = decodeFile(localFile());
    EXPECT_TRUE(payeesOf(onDisk).contains(QStringLiteral("From MCP")));
    EXPECT_TRUE(payeesOf(store->data()).contains(QStringLiteral("From MCP")));
    EXPECT_EQ(onDisk.goals[0].saved, 15);
    EXPECT_EQ(store->data().goals[0].saved, 15);
    EXPECT_EQ(onDisk.settings.userName, QStringLiteral("one"));
    // The file matches the store's data exactly, so no edit made during the saves stayed in memory
    // only.
    EXPECT_EQ(onDisk, [&] {
        AppData d = store->data();
        return d;
    }());
}

TEST_F(ConcurrentWriter, AnUndecodableDiskVersionIsKeptAsideNotReadAsDeletions)
{
    auto store = makeStore();
    store->setData(baseDoc());
    ASSERT_TRUE(settle(*store));
    // Here "transactions" is a string rather than an array, so the disk copy cannot be decoded;
    // the write's result is not checked.
    fileops::writeAtomically(localFile(), "{\"transactions\": \"oops\"}");
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("after"); });
    ASSERT_TRUE(settle(*store));
    const AppData onDisk = decodeFile(localFile());
    // All four transactions remain, so the undecodable copy was not taken as a disk side that
    // deleted everything.
    EXPECT_EQ(onDisk.transactions.size(), 4);
    // The undecodable file is set aside under the data.json.unreadable- prefix, and exactly one
    // such file must exist.
    const QStringList kept = QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // The set-aside file holds exactly the bytes that were written.
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/") + kept.first()), QByteArray("{\"transactions\": \"oops\"}"));
    ASSERT_TRUE(store->lastError().has_value());
    // The store's last error names the set-aside file.
    EXPECT_TRUE(store->lastError()->contains(kept.first()));
}
