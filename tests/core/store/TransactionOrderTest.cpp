#include "core/store/TransactionOrder.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

const QDateTime kBase = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

// Few distinct instants, so many transactions share one and the stable order matters.
Transaction tx(QRandomGenerator& rng, int instants)
{
    Transaction t;
    t.id = QUuid::createUuid();
    t.date = kBase.addSecs(qint64(rng.bounded(instants)) * 3600);
    return t;
}

TransactionList sortedList(QRandomGenerator& rng, int size, int instants)
{
    TransactionList list;
    for (int i = 0; i < size; ++i)
        list.append(tx(rng, instants));
    txorder::sort(list);
    return list;
}

QList<QUuid> ids(const TransactionList& list)
{
    QList<QUuid> out;
    for (const Transaction& t : list)
        out.append(t.id);
    return out;
}

// What appending and sorting stably gives: the order every helper must keep.
QList<QUuid> reference(TransactionList list, const TransactionList& batch)
{
    TransactionList sortedBatch = batch;
    txorder::sort(sortedBatch);
    list.append(sortedBatch);
    txorder::sort(list);
    return ids(list);
}

struct OrderShape
{
    int size;
    int instants;
    bool newest; // the inserted ones are newer than the most, landing near the top
};

// Sizes on both sides of the near-top path (a few thousand rows), and an empty list.
const OrderShape kOrderShapes[] = {
    {0, 5, false}, {1, 1, false}, {12, 3, true}, {12, 3, false}, {5000, 40, true}, {5000, 40, false}, {9000, 7, false},
};

} // namespace

TEST(TransactionOrder, InsertingKeepsWhatAStableSortGives)
{
    QRandomGenerator rng(7);
    for (const OrderShape& shape : kOrderShapes) {
        // A few, and a deletion brought back whole: a long batch already in order.
        for (int batchSize : {1, 3, 300}) {
            for (int round = 0; round < 20; ++round) {
                TransactionList list = sortedList(rng, shape.size, shape.instants);
                TransactionList batch;
                for (int i = 0; i < batchSize; ++i) {
                    Transaction t = tx(rng, shape.instants);
                    if (shape.newest)
                        t.date = t.date.addSecs(qint64(shape.instants - 2) * 3600);
                    batch.append(t);
                }
                if (batchSize > 3 && round % 2 == 0)
                    txorder::sort(batch);
                const QList<QUuid> expected = reference(list, batch);
                txorder::insertSorted(list, batch);
                ASSERT_EQ(ids(list), expected) << "size " << shape.size << " batch " << batchSize;
                ASSERT_TRUE(txorder::isInOrder(list));
            }
        }
    }
}

TEST(TransactionOrder, RemovingKeepsTheRestInOrderAndHandsBackTheRemoved)
{
    QRandomGenerator rng(11);
    for (const OrderShape& shape : kOrderShapes) {
        if (shape.size == 0)
            continue;
        // A few, or most of the list and all of it (a whole ledger selected), which take
        // another way through.
        for (int removeCount : {1, 2, shape.size * 3 / 4 + 1, shape.size}) {
            for (int round = 0; round < 20; ++round) {
                TransactionList list = sortedList(rng, shape.size, shape.instants);
                QSet<QUuid> gone;
                // Near the top half the time, anywhere otherwise.
                const int span = round % 2 == 0 && removeCount <= 2 ? std::min(int(list.size()), 50) : int(list.size());
                while (gone.size() < std::min(removeCount, int(list.size())))
                    gone.insert(list.at(rng.bounded(span)).id);
                // An id of nothing stored (deleted elsewhere meanwhile) now and then.
                if (round % 3 == 0)
                    gone.insert(QUuid::createUuid());

                QList<QUuid> expectedRest;
                QList<QUuid> expectedRemoved;
                for (const Transaction& t : std::as_const(list))
                    (gone.contains(t.id) ? expectedRemoved : expectedRest).append(t.id);

                TransactionList removedOut;
                const QSet<QUuid> removed = txorder::remove(list, gone, &removedOut);
                ASSERT_EQ(removed, QSet<QUuid>(expectedRemoved.cbegin(), expectedRemoved.cend()));
                ASSERT_EQ(ids(list), expectedRest);
                ASSERT_EQ(ids(removedOut), expectedRemoved);
            }
        }
    }
}

TEST(TransactionOrder, RemovingUnknownIdsChangesNothing)
{
    QRandomGenerator rng(3);
    TransactionList list = sortedList(rng, 30, 4);
    const QList<QUuid> before = ids(list);
    EXPECT_TRUE(txorder::remove(list, {QUuid::createUuid()}, nullptr).isEmpty());
    EXPECT_TRUE(txorder::remove(list, {}, nullptr).isEmpty());
    EXPECT_EQ(ids(list), before);
}

TEST(TransactionOrder, ReplacingMovesOnlyWhenTheDateLeavesItsPlace)
{
    QRandomGenerator rng(5);
    for (int round = 0; round < 200; ++round) {
        TransactionList list = sortedList(rng, 40, 6);
        const qsizetype index = rng.bounded(int(list.size()));
        Transaction changed = list.at(index);
        changed.date = kBase.addSecs(qint64(rng.bounded(6)) * 3600);
        changed.payee = QStringLiteral("changed");

        // A stable sort of the list with the one replaced in place.
        TransactionList expected = list;
        expected[index] = changed;
        txorder::sort(expected);

        txorder::replaceSorted(list, index, changed);
        ASSERT_EQ(ids(list), ids(expected)) << "round " << round;
        ASSERT_EQ(list.at(txorder::indexOf(list, changed.id)).payee, QStringLiteral("changed"));
    }
}

// Arrivals spread anywhere in a list otherwise in order (a merge keeps the other side's additions
// beside their neighbours there, and an append at the end), and ones whose date changed: sorting
// only those gives what sorting the whole list gives, to the tie.
TEST(TransactionOrder, SortingOnlyTheMovedGivesWhatAStableSortGives)
{
    QRandomGenerator rng(13);
    for (const OrderShape& shape : kOrderShapes) {
        for (int movedCount : {0, 1, 4}) {
            for (int round = 0; round < 10; ++round) {
                TransactionList list = sortedList(rng, shape.size, shape.instants);
                QSet<QUuid> moved;
                for (int i = 0; i < movedCount; ++i) {
                    Transaction t = tx(rng, shape.instants);
                    moved.insert(t.id);
                    // At the end, as an append leaves it, or anywhere.
                    list.insert(i % 2 == 0 ? list.size() : rng.bounded(int(list.size()) + 1), t);
                }
                if (!list.isEmpty() && movedCount > 0) {
                    const qsizetype redated = rng.bounded(int(list.size()));
                    list[redated].date = kBase.addSecs(qint64(rng.bounded(shape.instants)) * 3600);
                    moved.insert(list.at(redated).id);
                }
                TransactionList expected = list;
                txorder::sort(expected);

                ASSERT_TRUE(txorder::sortMoved(list, moved)) << "size " << shape.size;
                ASSERT_EQ(ids(list), ids(expected)) << "size " << shape.size << " moved " << movedCount;
            }
        }
    }
}

TEST(TransactionOrder, SortingOnlyTheMovedRefusesAListOutOfOrderElsewhere)
{
    QRandomGenerator rng(17);
    TransactionList list = sortedList(rng, 30, 30);
    std::swap(list[3], list[20]);
    if (list.at(3).date == list.at(20).date)
        list[3].date = list.at(3).date.addDays(-400);
    const QList<QUuid> before = ids(list);
    EXPECT_FALSE(txorder::sortMoved(list, {list.at(0).id}));
    EXPECT_EQ(ids(list), before);
}

// An import's rows are merged in on a worker and the merged list becomes the ledger. The next
// transaction the user adds goes in at the top, moving a record in every block: a merged list whose
// blocks were still shared would be copied whole (a stall of a tenth of a second at 100,000).
TEST(TransactionOrder, AMergedImportLeavesRoomForTheNextTransactionAtTheTop)
{
    QRandomGenerator rng(11);
    for (const int size : {5000, 100000}) {
        TransactionList batch;
        for (int i = 0; i < 300; ++i)
            batch.append(tx(rng, 500));
        const TransactionList list = sortedList(rng, size, 500);
        std::optional<txorder::PreparedInsert> insert = txorder::prepareInsert(list, batch);
        ASSERT_TRUE(insert);
        TransactionList ledger = std::move(insert->merged);
        ASSERT_EQ(ids(ledger), reference(list, batch));

        Transaction newest = tx(rng, 1);
        newest.date = kBase.addYears(1);
        EXPECT_TRUE(ledger.ownsEveryBlock()) << "size " << size;
        txorder::insertSorted(ledger, {newest});
        EXPECT_EQ(ledger.constFirst().id, newest.id);
    }
}
