#include "core/store/LedgerWrites.h"

#include "core/store/TransactionOrder.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Where the transaction `id` sits in a newest-first list, looked for first among the ones of
// `date`: an edit mostly keeps its date, and a walk from the top to the middle of a long ledger
// would read every transaction above it. Met nowhere there (its date changed), the whole list is
// walked.
qsizetype indexInOrder(TransactionList& txs, const QUuid& id, const QDateTime& date)
{
    const auto from =
        std::partition_point(txs.cbegin(), txs.cend(), [&](const Transaction& t) { return t.date > date; });
    for (auto it = from; it != txs.cend() && !(it->date < date); ++it) {
        if (it->id == id)
            return it - txs.cbegin();
    }
    return txs.indexOfId(id);
}

} // namespace

bool LedgerWrites::inOrder() const
{
    if (!m_inOrder)
        m_inOrder = txorder::isInOrder(m_list);
    return *m_inOrder;
}

bool LedgerWrites::putInOrder()
{
    m_inOrder.reset();
    if (inOrder())
        return false;
    txorder::sort(m_list);
    m_inOrder = true;
    return true;
}

DocumentChange LedgerWrites::add(TransactionList transactions)
{
    QSet<QUuid> ids;
    ids.reserve(transactions.size());
    for (const Transaction& tx : std::as_const(transactions))
        ids.insert(tx.id);
    if (!inOrder()) {
        // A list read in another order is sorted whole once; its rows all move.
        m_list.append(transactions);
        txorder::sort(m_list);
        m_inOrder = true;
        return DocumentChange::of(DocumentChange::Transactions);
    }
    const qsizetype first = txorder::insertSorted(m_list, std::move(transactions));
    DocumentChange change = DocumentChange::transactions(std::move(ids), {}, {});
    change.setTransactionsKeptAbove(first);
    return change;
}

std::optional<DocumentChange> LedgerWrites::update(const Transaction& tx)
{
    const bool sorted = inOrder();
    const qsizetype index = sorted ? indexInOrder(m_list, tx.id, tx.date) : m_list.indexOfId(tx.id);
    if (index < 0)
        return std::nullopt;
    if (!sorted) {
        m_list[index] = tx;
        txorder::sort(m_list);
        m_inOrder = true;
        return DocumentChange::of(DocumentChange::Transactions);
    }
    const qsizetype now = txorder::replaceSorted(m_list, index, tx);
    DocumentChange change = DocumentChange::transactions({}, {}, {tx.id});
    change.setTransactionsKeptAbove(std::min(index, now));
    return change;
}

DocumentChange LedgerWrites::remove(const QSet<QUuid>& ids, TransactionList& removed, qsizetype near)
{
    qsizetype first = 0;
    QSet<QUuid> removedIds = txorder::remove(m_list, ids, &removed, &first, near);
    DocumentChange change = DocumentChange::transactions({}, std::move(removedIds), {});
    change.setTransactionsKeptAbove(first);
    return change;
}

DocumentChange LedgerWrites::recategorize(const QSet<QUuid>& ids, const QString& category)
{
    QSet<QUuid> touched;
    qsizetype first = m_list.size();
    if (!ids.isEmpty()) {
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            if (!ids.contains(m_list.at(i).id))
                continue;
            Transaction& t = m_list[i];
            t.category = category;
            t.subcategory.clear();
            touched.insert(t.id);
            first = std::min(first, i);
        }
    }
    // Derived for a selection at once: it brings back none of them that another device deleted.
    DocumentChange change = DocumentChange::derivedInBulk(std::move(touched));
    change.setTransactionsKeptAbove(first);
    return change;
}

} // namespace kv
