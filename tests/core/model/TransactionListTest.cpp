#include "core/model/TransactionList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kv;

namespace {

const QDateTime kBase(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

Transaction record(QRandomGenerator& rng, int instants)
{
    Transaction tx;
    tx.date = kBase.addSecs(-3600 * qint64(rng.bounded(instants)));
    tx.payee = QStringLiteral("Payee %1").arg(rng.bounded(1000));
    tx.amount = rng.bounded(100000) / 100.0;
    return tx;
}

bool newer(const Transaction& a, const Transaction& b)
{
    return a.date > b.date;
}

qsizetype referenceIndex(const QList<Transaction>& list, const QUuid& id, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

// Every id the list holds, some it held once and one it never held, looked up from a few places
// and near a few by both look-ups (the const one reads records handed out for writing itself).
void expectLookUpsAgree(TransactionList& list, const QList<Transaction>& reference, const QList<QUuid>& gone)
{
    QList<QUuid> sought = gone;
    for (const Transaction& tx : reference)
        sought.append(tx.id);
    sought.append(QUuid::createUuid());
    for (const QUuid& id : std::as_const(sought)) {
        for (const qsizetype from : {qsizetype(0), reference.size() / 3}) {
            const qsizetype expected = referenceIndex(reference, id, from);
            ASSERT_EQ(std::as_const(list).indexOfId(id, from), expected) << id.toString().toStdString();
            ASSERT_EQ(list.indexOfId(id, from), expected) << id.toString().toStdString();
        }
        // Looked for first where a row last saw it: right there, a place off, or nowhere known.
        const qsizetype at = referenceIndex(reference, id, 0);
        for (const qsizetype near : {at, at - 1, at + 1, qsizetype(-1), reference.size(), qsizetype(0)}) {
            ASSERT_EQ(std::as_const(list).indexOfIdNear(id, near), at) << near;
            ASSERT_EQ(list.indexOfIdNear(id, near), at) << near;
        }
    }
}

} // namespace

// Random runs of everything the store and the ledger do to the list, against a plain list doing
// the same: the records, their order and every look-up by id agree after each step, including ids
// changed through a reference the list handed out, one at a time or many at once.
TEST(TransactionList, EveryChangeLeavesTheSameRecordsAsAPlainListAndFindsEachById)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);
        TransactionList list;
        QList<Transaction> reference;
        QList<QUuid> gone;
        for (int step = 0; step < 400; ++step) {
            const int op = int(rng.bounded(12));
            const qsizetype n = reference.size();
            const qsizetype at = n > 0 ? qsizetype(rng.bounded(int(n))) : 0;
            switch (op) {
            case 0:
            case 1: {
                const Transaction tx = record(rng, 40);
                const qsizetype where = qsizetype(rng.bounded(int(n) + 1));
                list.insert(where, tx);
                reference.insert(where, tx);
                break;
            }
            case 2:
                if (n > 0) {
                    const qsizetype count = std::min<qsizetype>(n - at, 1 + rng.bounded(3));
                    for (qsizetype k = at; k < at + count; ++k)
                        gone.append(reference.at(k).id);
                    list.remove(at, count);
                    reference.remove(at, count);
                }
                break;
            case 3:
                if (n > 0) {
                    const Transaction taken = list.takeAt(at);
                    ASSERT_EQ(taken, reference.takeAt(at));
                }
                break;
            case 4:
                if (n > 0) {
                    // A new id through the reference the list hands out.
                    gone.append(reference.at(at).id);
                    const QUuid id = QUuid::createUuid();
                    list[at].id = id;
                    reference[at].id = id;
                }
                break;
            case 5:
                if (n > 0) {
                    list[at].payee = QStringLiteral("Edited");
                    reference[at].payee = QStringLiteral("Edited");
                }
                break;
            case 6:
                if (n > 1) {
                    const qsizetype to = qsizetype(rng.bounded(int(n)));
                    list.move(at, to);
                    reference.move(at, to);
                }
                break;
            case 7: {
                // Many ids at once, each through the reference the list hands out.
                list.changeEach([](Transaction& tx) { tx.id = QUuid::createUuid(); });
                for (qsizetype k = 0; k < n; ++k) {
                    gone.append(reference.at(k).id);
                    reference[k].id = list.at(k).id;
                }
                break;
            }
            case 8: {
                list.stableSort(newer);
                std::stable_sort(reference.begin(), reference.end(), newer);
                QList<Transaction> batch;
                for (int k = 0; k < 3; ++k)
                    batch.append(record(rng, 40));
                std::stable_sort(batch.begin(), batch.end(), newer);
                const qsizetype first = list.mergeIn(batch, newer);
                QList<Transaction> merged;
                std::merge(reference.cbegin(), reference.cend(), batch.cbegin(), batch.cend(),
                           std::back_inserter(merged), newer);
                reference = merged;
                ASSERT_EQ(first, referenceIndex(reference, batch.constFirst().id, 0));
                break;
            }
            case 9: {
                const auto cheap = [](const Transaction& tx) { return tx.amount < 100; };
                const TransactionList taken = list.takeIf(cheap, at);
                QList<Transaction> expected;
                QList<Transaction> kept = reference.mid(0, at);
                for (qsizetype k = at; k < n; ++k)
                    (cheap(reference.at(k)) ? expected : kept).append(reference.at(k));
                ASSERT_EQ(taken, expected);
                for (const Transaction& tx : expected)
                    gone.append(tx.id);
                reference = kept;
                break;
            }
            case 10: {
                std::vector<qsizetype> order(size_t(n), 0);
                for (qsizetype k = 0; k < n; ++k)
                    order[size_t(k)] = n - 1 - k;
                list.reorder(order);
                std::reverse(reference.begin(), reference.end());
                break;
            }
            default: {
                TransactionList other = list; // shares, then each goes its own way
                if (n > 0)
                    other[at].payee = QStringLiteral("Only in the copy");
                other.append(record(rng, 40));
                ASSERT_EQ(list, reference);
                break;
            }
            }
            ASSERT_EQ(list.size(), reference.size());
            ASSERT_EQ(list, reference);
            if (step % 20 == 0)
                expectLookUpsAgree(list, reference, gone);
        }
        expectLookUpsAgree(list, reference, gone);
    }
}

// A copy of the list shares its blocks of records: writing one record copies its block alone, and
// the other list still reads what it held.
TEST(TransactionList, ACopySharesItsBlocksUntilOneOfThemIsWritten)
{
    QRandomGenerator rng(7);
    TransactionList list;
    for (int i = 0; i < 5 * TransactionList::kBlock; ++i)
        list.append(record(rng, 100));
    const TransactionList snapshot = list;
    const qsizetype written = 2 * TransactionList::kBlock + 500;
    const QString was = list.at(written).payee;
    list[written].payee = QStringLiteral("Changed");
    EXPECT_EQ(snapshot.at(written).payee, was);
    EXPECT_EQ(list.at(written).payee, QStringLiteral("Changed"));
    EXPECT_NE(&list.at(written), &snapshot.at(written)) << "the written record's block was copied";
    for (const qsizetype i :
         {qsizetype(0), TransactionList::kBlock + 7, 3 * TransactionList::kBlock, 5 * TransactionList::kBlock - 1})
        EXPECT_EQ(&snapshot.at(i), &list.at(i)) << "record " << i << " was copied";
    list.removeAt(10);
    EXPECT_EQ(list.size(), snapshot.size() - 1);
    EXPECT_EQ(list.at(10).id, snapshot.at(11).id);
    EXPECT_EQ(snapshot.at(written).payee, was);
}

// Two ids alike but for their last byte are told apart.
TEST(TransactionList, IdsAlikeButForTheirLastByteAreToldApart)
{
    QRandomGenerator rng(9);
    TransactionList list;
    const QUuid first = QUuid::createUuid();
    QUuid second = first;
    second.data4[7] = quint8(second.data4[7] ^ 0xff);
    for (int i = 0; i < 100; ++i)
        list.append(record(rng, 10));
    Transaction a = record(rng, 10);
    a.id = first;
    Transaction b = record(rng, 10);
    b.id = second;
    list.insert(40, a);
    list.insert(60, b);
    EXPECT_EQ(list.indexOfId(second), 60);
    EXPECT_EQ(list.indexOfId(first), 40);
    EXPECT_EQ(list.indexOfId(first, 41), -1);
}

// Thousands of records put in and taken out around a few places, over several blocks: the
// list still reads, looks up and compares as a plain list.
TEST(TransactionList, RecordsComingAndGoingOverSeveralBlocksReadAsAPlainList)
{
    QRandomGenerator rng(11);
    TransactionList list;
    QList<Transaction> reference;
    for (int step = 0; step < 12000; ++step) {
        const qsizetype n = reference.size();
        const bool add = n < 200 || rng.bounded(10) < 6;
        const qsizetype at = add ? qsizetype(rng.bounded(int(std::min<qsizetype>(n, 50)) + 1)) + n / 2 : n / 3;
        if (add) {
            const Transaction tx = record(rng, 40);
            list.insert(std::min(at, n), tx);
            reference.insert(std::min(at, n), tx);
        } else {
            ASSERT_EQ(list.takeAt(at), reference.takeAt(at));
        }
    }
    ASSERT_EQ(list, reference);
    ASSERT_EQ(list, TransactionList(reference)) << "a list built record by record and one built whole compare equal";
    for (const qsizetype i : {qsizetype(0), reference.size() / 2, reference.size() - 1})
        EXPECT_EQ(list.indexOfId(reference.at(i).id), i);
    QList<Transaction> walked;
    for (auto it = list.cbegin() + 5; it != list.cend(); ++it)
        walked.append(*it);
    EXPECT_EQ(walked, reference.mid(5));
}
