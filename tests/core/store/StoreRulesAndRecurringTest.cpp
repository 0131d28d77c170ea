/*
 * Checks the store's recurring-posting and category-rule services against a document set through
 * setData. Each test runs a service twice. The first run must report exactly what it changed
 * through its count, lastChange and the revision. The second run, with nothing left to do, must
 * return 0 and leave the revision where it was. Transactions are made with makeTx and dated
 * relative to kNow.
 */
#include "StoreTestSupport.h"
#include "core/model/Clock.h"
#include "core/store/TransactionOrder.h"

using namespace kv;
using namespace kv::test;

namespace {

class StoreServices : public StillStoreFixture
{
};

} // namespace

TEST_F(StoreServices, RecurringPostingNamesExactlyTheTransactionsItAdded)
{
    AppData data;
    for (int i = 0; i < 5; ++i)
        data.transactions.append(makeTx(QStringLiteral("Old %1").arg(i), kNow.addDays(qint64(-10) * i)));
    RecurringRule rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 900;
    rent.nextDate = kNow.addMonths(-2); // three postings due: two months ago, last month, today
    data.recurring.append(rent);
    store->setData(data);

    QSet<QUuid> before;
    for (const Transaction& t : store->data().transactions)
        before.insert(t.id);

    // One posting per due date, so the count is 3, and lastChange must list the new transaction
    // ids exactly rather than marking all transactions as touched.
    EXPECT_EQ(store->recurring().processRecurring(), 3);
    const DocumentChange& change = store->lastChange();
    ASSERT_TRUE(change.transactionsExact());
    QSet<QUuid> added;
    // Ids not present before processing are the postings added; the five old transactions fall out
    // here.
    for (const Transaction& t : store->data().transactions) {
        if (!before.contains(t.id))
            added.insert(t.id);
    }
    EXPECT_EQ(added.size(), 3);
    EXPECT_EQ(change.addedTransactions(), added);
    EXPECT_TRUE(change.touches(DocumentChange::Recurring));
    // The postings carry their own dates, so the list must still be in the order txorder expects
    // after they are appended.
    EXPECT_TRUE(txorder::isInOrder(store->data().transactions));

    // Nothing is due any more: no change, no save.
    const quint64 revision = store->revision();
    EXPECT_EQ(store->recurring().processRecurring(), 0);
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(StoreServices, CategoryRulesChangeTheDocumentOnlyWhenSomethingChanges)
{
    AppData data;
    data.transactions.append(makeTx(QStringLiteral("Netflix monthly"), kNow.addDays(-1)));
    data.transactions.append(makeTx(QStringLiteral("Bakery"), kNow.addDays(-2)));
    CategoryRule rule;
    rule.contains = QStringLiteral("netflix");
    rule.category = QStringLiteral("Entertainment");
    data.rules.append(rule);
    store->setData(data);

    // Only the first transaction's text contains the rule's word; "netflix" matches "Netflix
    // monthly" here, so the match ignores case.
    EXPECT_EQ(store->rules().applyRulesToAll(), 1);
    EXPECT_TRUE(store->lastChange().touches(DocumentChange::Transactions));
    EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Entertainment"));

    const quint64 revision = store->revision();
    EXPECT_EQ(store->rules().applyRulesToAll(), 0); // already applied
    EXPECT_EQ(store->revision(), revision);

    const QString category = store->rules().expenseCategories().constFirst();
    // The padded name differs from every existing subcategory, so this call alone raises the
    // revision by one.
    store->rules().addSubcategory(QStringLiteral("  Streaming "), category);
    EXPECT_EQ(store->revision(), revision + 1);
    store->rules().addSubcategory(QStringLiteral("STREAMING"), category); // the same ignoring case
    // A name made only of spaces adds nothing; with the duplicate above it, the revision stays at
    // revision + 1.
    store->rules().addSubcategory(QStringLiteral("   "), category);
    EXPECT_EQ(store->revision(), revision + 1);
}
