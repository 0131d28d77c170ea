#include "TestStore.h"

#include "core/store/AppStore.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerVocabulary.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

class LedgerVocabularyTest : public ::testing::Test
{
protected:
    test::TempStore store;
};

} // namespace

// Random changes through the store's operations: after each one the lists followed from the
// change equal the lists worked out from every transaction, also where a category or tag loses its
// last use or a change cannot be followed and the lists are counted again.
TEST_F(LedgerVocabularyTest, FollowedListsEqualTheListsFromScratchForRandomChanges)
{
    QRandomGenerator rng(7);
    const QStringList categories{QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Zoo"),
                                 QStringLiteral("rare"), QStringLiteral("Salary")};
    const QStringList tags{QStringLiteral("trip"), QStringLiteral("Work"), QStringLiteral("b-day"),
                           QStringLiteral("once")};
    const auto anyTags = [&] {
        QStringList out;
        for (int k = rng.bounded(3); k > 0; --k)
            out.append(tags.at(rng.bounded(int(tags.size()))));
        return out;
    };
    const auto anyTx = [&] {
        Transaction t =
            tx(QStringLiteral("P"), rng.bounded(1, 100), static_cast<TxType>(rng.bounded(3)),
               utc(2026, 1 + rng.bounded(6), 1 + rng.bounded(28)), categories.at(rng.bounded(int(categories.size()))));
        t.tags = anyTags();
        return t;
    };
    store->edit(DocumentChange::Transactions, [&](AppData& d) {
        for (int i = 0; i < 12; ++i)
            d.transactions.append(anyTx());
    });

    LedgerVocabulary vocabulary;
    vocabulary.reset(store->data().transactions);
    int followed = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const TransactionList& txs = store->data().transactions;
        const auto anyId = [&] { return txs.at(rng.bounded(int(txs.size()))).id; };
        switch (txs.isEmpty() ? 0 : rng.bounded(9)) {
        case 0:
            store->add(anyTx());
            break;
        case 1:
        case 2: {
            Transaction t = txs.at(rng.bounded(int(txs.size())));
            if (rng.bounded(2))
                t.category = categories.at(rng.bounded(int(categories.size())));
            if (rng.bounded(2))
                t.tags = anyTags();
            if (rng.bounded(3) == 0)
                t.date = utc(2026, 1 + rng.bounded(6), 1 + rng.bounded(28));
            store->update(t);
            break;
        }
        case 3:
            store->notices().deleteWithUndo({anyId(), anyId()});
            break;
        case 4:
            store->notices().undoDelete();
            break;
        case 5: {
            QSet<QUuid> ids;
            for (int k = 0; k < 4; ++k)
                ids.insert(anyId());
            store->bulkRecategorize(ids, categories.at(rng.bounded(int(categories.size()))));
            break;
        }
        case 6:
            store->addTransactions({anyTx(), anyTx()});
            break;
        case 7:
            store->deleteTransactions({anyId(), anyId(), anyId()});
            break;
        case 8: // a change the store cannot describe
            store->edit(DocumentChange::Transactions,
                        [&](AppData& d) { d.transactions[rng.bounded(int(d.transactions.size()))].tags.clear(); });
            break;
        }
        if (vocabulary.apply(store->lastChange(), store->data().transactions))
            ++followed;
        else
            vocabulary.reset(store->data().transactions);
        ASSERT_EQ(vocabulary.categories(store->data()), ledger::allCategories(store->data()));
        ASSERT_EQ(vocabulary.tags(), ledger::allTags(store->data()));
    }
    // Most changes were followed rather than counted again.
    EXPECT_GT(followed, 300);
}

// A change that does not describe the list exactly, or one that names transactions the vocabulary
// never saw in their place, is refused and leaves the lists as they were.
TEST_F(LedgerVocabularyTest, AChangeItCannotFollowIsRefused)
{
    Transaction a = tx(QStringLiteral("A"), 1, TxType::Expense, utc(2026, 3, 2), QStringLiteral("Dining"));
    a.tags = {QStringLiteral("trip")};
    Transaction b = tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 1), QStringLiteral("Zoo"));
    LedgerVocabulary vocabulary;
    vocabulary.reset({a, b});
    const QStringList tagsBefore = vocabulary.tags();

    Transaction c = tx(QStringLiteral("C"), 3, TxType::Expense, utc(2026, 3, 3), QStringLiteral("Kites"));
    c.tags = {QStringLiteral("new")};
    // Not named by the change, yet new in the list.
    EXPECT_FALSE(vocabulary.apply(DocumentChange::transactions({}, {}, {a.id}), {c, a, b}));
    EXPECT_EQ(vocabulary.tags(), tagsBefore);
    EXPECT_FALSE(vocabulary.apply(DocumentChange::of(DocumentChange::Transactions), {a, b}));
    // Named as an arrival: followed.
    EXPECT_TRUE(vocabulary.apply(DocumentChange::transactions({c.id}, {}, {}), {c, a, b}));
    EXPECT_EQ(vocabulary.tags(), (QStringList{QStringLiteral("All"), QStringLiteral("new"), QStringLiteral("trip")}));
    EXPECT_TRUE(vocabulary.apply(DocumentChange::transactions({}, {a.id}, {}), {c, b}));
    EXPECT_EQ(vocabulary.tags(), (QStringList{QStringLiteral("All"), QStringLiteral("new")}));
}
