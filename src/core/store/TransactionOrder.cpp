#include "core/store/TransactionOrder.h"

#include "core/model/FilteredIds.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace kv::txorder {

bool newerFirst(const Transaction& a, const Transaction& b)
{
    return a.date > b.date;
}

bool isInOrder(const TransactionList& transactions)
{
    return std::is_sorted(transactions.cbegin(), transactions.cend(), newerFirst);
}

void sort(TransactionList& transactions)
{
    transactions.stableSort(newerFirst);
}

bool sortMoved(TransactionList& transactions, const QSet<QUuid>& moved)
{
    // A stable sort puts one before another when it is newer, or as new and earlier in the list:
    // the staying ones are in that order already, so sorting the moved ones by it and merging the
    // two gives the same list.
    std::vector<qsizetype> staying;
    std::vector<qsizetype> moving;
    staying.reserve(size_t(transactions.size()));
    for (qsizetype i = 0; i < transactions.size(); ++i)
        (moved.contains(transactions.at(i).id) ? moving : staying).push_back(i);
    const auto before = [&](qsizetype a, qsizetype b) {
        const Transaction& ta = transactions.at(a);
        const Transaction& tb = transactions.at(b);
        return newerFirst(ta, tb) || (!newerFirst(tb, ta) && a < b);
    };
    if (!std::is_sorted(staying.cbegin(), staying.cend(), before))
        return false;
    if (moving.empty())
        return true;
    std::sort(moving.begin(), moving.end(), before);
    std::vector<qsizetype> order;
    order.reserve(size_t(transactions.size()));
    std::merge(staying.cbegin(), staying.cend(), moving.cbegin(), moving.cend(), std::back_inserter(order), before);
    transactions.reorder(order);
    return true;
}

qsizetype indexOf(const TransactionList& transactions, const QUuid& id, qsizetype from)
{
    return transactions.indexOfId(id, from);
}

qsizetype insertSorted(TransactionList& txs, TransactionList batch)
{
    // A batch taken from the list (an undone deletion) is in order already.
    if (!std::is_sorted(batch.cbegin(), batch.cend(), newerFirst))
        batch.stableSort(newerFirst);
    if (batch.isEmpty())
        return txs.size();
    if (txs.isEmpty()) {
        txs = std::move(batch);
        return 0;
    }
    if (batch.size() == 1) {
        const auto at = std::upper_bound(txs.cbegin(), txs.cend(), batch.constFirst(), newerFirst);
        const qsizetype index = at - txs.cbegin();
        txs.insert(index, batch.takeFirst());
        return index;
    }
    // Merged from the back in place: what sits above the newest arrival never moves, and an
    // arrival goes after stored ones of the same instant.
    return txs.mergeIn(std::move(batch), newerFirst);
}

std::optional<PreparedInsert> prepareInsert(const TransactionList& transactions, TransactionList batch,
                                            const std::function<bool()>& cancelled)
{
    if (batch.isEmpty() || !isInOrder(transactions))
        return std::nullopt;
    if (!std::is_sorted(batch.cbegin(), batch.cend(), newerFirst))
        batch.stableSort(newerFirst);
    PreparedInsert insert;
    insert.base = transactions;
    insert.added.reserve(batch.size());
    for (const Transaction& tx : std::as_const(batch))
        insert.added.insert(tx.id);
    // The merged list becomes the ledger.
    asLedger(insert.merged, transactions.size() + batch.size());
    // Merged as std::merge does, taking from the stored list on a tie: an arrival goes after the
    // stored ones of its instant, as insertSorted() puts it. By hand, to look at `cancelled` now
    // and then: a million rows take a second or two.
    constexpr qsizetype kCheckEvery = 4096;
    auto stored = transactions.cbegin();
    auto arriving = batch.cbegin();
    for (qsizetype done = 1; stored != transactions.cend() || arriving != batch.cend(); ++done) {
        if (done % kCheckEvery == 0 && cancelled && cancelled())
            return std::nullopt;
        if (stored == transactions.cend() || (arriving != batch.cend() && newerFirst(*arriving, *stored))) {
            if (arriving == batch.cbegin())
                insert.firstAt = insert.merged.size();
            insert.merged.append(*arriving++);
        } else {
            insert.merged.append(*stored++);
        }
    }
    return insert;
}

void asLedger(TransactionList& list, qsizetype expected)
{
    // A change in the middle writes the blocks between it and the nearer end of the list: any of
    // them still shared with another list would be copied then, on the GUI thread, so every shared
    // block is copied here, on the thread that made the list.
    if (list.isEmpty()) {
        list = TransactionList::withRoomFor(expected);
        return;
    }
    list.ownEveryBlock();
    // Records written through while it was made (a file's decode fills each in place): their ids
    // are read into the list's column here, not at the GUI thread's first change.
    list.refreshIds();
    list.reserve(list.size() + expected);
}

bool isSameList(const TransactionList& list, const TransactionList& base)
{
    return list.size() == base.size() && list.isSharedWith(base);
}

qsizetype replaceSorted(TransactionList& txs, qsizetype index, const Transaction& tx)
{
    const bool stays = (index == 0 || !(txs.at(index - 1).date < tx.date)) &&
                       (index == txs.size() - 1 || !(tx.date < txs.at(index + 1).date));
    if (stays) {
        txs[index] = tx;
        return index;
    }
    // Where it goes among the others (the list without it), found with it still in place: a
    // stored position past `index` is one further on than among the others.
    const auto othersAt = [&](qsizetype k) -> const Transaction& { return txs.at(k < index ? k : k + 1); };
    const qsizetype others = txs.size() - 1;
    const auto partition = [&](qsizetype from, const auto& before) {
        qsizetype lo = from;
        qsizetype hi = others;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (before(othersAt(mid)))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const qsizetype lo = partition(0, [&](const Transaction& t) { return t.date > tx.date; });
    const qsizetype hi = partition(lo, [&](const Transaction& t) { return !(t.date < tx.date); });
    const qsizetype at = std::clamp(index, lo, hi);
    // Only the places between its old one and its new one move.
    txs[index] = tx;
    txs.move(index, at);
    return at;
}

QSet<QUuid> remove(TransactionList& txs, const QSet<QUuid>& ids, TransactionList* removedOut, qsizetype* firstOut,
                   qsizetype near)
{
    QSet<QUuid> removed;
    if (firstOut)
        *firstOut = txs.size();
    if (ids.isEmpty())
        return removed;
    // One id is looked for in the blocks' columns of ids, without reading the records above it.
    const FilteredIds sought(ids);
    qsizetype firstIndex = -1;
    if (ids.size() == 1) {
        firstIndex = txs.indexOfIdNear(*ids.cbegin(), near);
    } else {
        const auto first =
            std::find_if(txs.cbegin(), txs.cend(), [&](const Transaction& t) { return sought.contains(t.id); });
        firstIndex = first == txs.cend() ? -1 : first - txs.cbegin();
    }
    if (firstIndex < 0)
        return removed;
    if (firstOut)
        *firstOut = firstIndex;
    if (ids.size() == 1) {
        Transaction gone = txs.takeAt(firstIndex);
        removed.insert(gone.id);
        if (removedOut)
            removedOut->append(std::move(gone));
        return removed;
    }
    // Most of the list going (a whole ledger deleted), the ones that go stay where they are.
    TransactionList gone =
        txs.takeIf([&](const Transaction& t) { return sought.contains(t.id); }, firstIndex, ids.size());
    // Every id found (the usual case) is the set asked for; only otherwise is one made.
    if (gone.size() == ids.size()) {
        removed = ids;
    } else {
        removed.reserve(gone.size());
        for (const Transaction& t : std::as_const(gone))
            removed.insert(t.id);
    }
    if (removedOut) {
        if (removedOut->isEmpty())
            *removedOut = std::move(gone);
        else
            removedOut->append(gone);
    }
    return removed;
}

} // namespace kv::txorder
