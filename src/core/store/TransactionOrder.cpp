#include "core/store/TransactionOrder.h"

#include "core/model/FilteredIds.h"
#include "core/model/LargeLists.h"
#include "core/model/ListMoves.h"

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

bool isInOrder(const QList<Transaction>& transactions)
{
    return std::is_sorted(transactions.cbegin(), transactions.cend(), newerFirst);
}

void sort(QList<Transaction>& transactions)
{
    std::stable_sort(transactions.begin(), transactions.end(), newerFirst);
}

bool sortMoved(QList<Transaction>& transactions, const QSet<QUuid>& moved)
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
    QList<Transaction> out;
    out.reserve(transactions.size());
    for (const qsizetype i : order)
        out.append(std::move(transactions[i]));
    transactions = std::move(out);
    return true;
}

qsizetype indexOf(const QList<Transaction>& transactions, const QUuid& id, qsizetype from)
{
    const auto begin = transactions.cbegin() + std::clamp<qsizetype>(from, 0, transactions.size());
    const auto it = std::find_if(begin, transactions.cend(), [&](const Transaction& t) { return t.id == id; });
    return it == transactions.cend() ? -1 : it - transactions.cbegin();
}

qsizetype insertSorted(QList<Transaction>& txs, QList<Transaction> batch)
{
    // A batch taken from the list (an undone deletion) is in order already: a stable sort of it
    // would still move every transaction through a buffer.
    if (!std::is_sorted(batch.cbegin(), batch.cend(), newerFirst))
        std::stable_sort(batch.begin(), batch.end(), newerFirst);
    if (batch.isEmpty())
        return txs.size();
    if (txs.isEmpty()) {
        txs = std::move(batch);
        return 0;
    }
    if (batch.size() == 1) {
        const auto at = std::upper_bound(txs.cbegin(), txs.cend(), batch.constFirst(), newerFirst);
        const qsizetype index = at - txs.cbegin();
        listmoves::insert(txs, index, 1, std::move(batch.first()));
        return index;
    }
    // Merged from the back in place: what sits above the newest arrival never moves, nothing is
    // copied into a second list, and an arrival goes after stored ones of the same instant.
    qsizetype from = txs.size() - 1;
    qsizetype next = batch.size() - 1;
    qsizetype first = 0;
    txs.resize(txs.size() + batch.size());
    for (qsizetype to = txs.size() - 1; next >= 0; --to) {
        if (from >= 0 && newerFirst(batch.at(next), txs.at(from))) {
            txs[to] = std::move(txs[from--]);
        } else {
            txs[to] = std::move(batch[next--]);
            first = to;
        }
    }
    return first;
}

std::optional<PreparedInsert> prepareInsert(const QList<Transaction>& transactions, QList<Transaction> batch,
                                            const std::function<bool()>& cancelled)
{
    if (batch.isEmpty() || !isInOrder(transactions))
        return std::nullopt;
    if (!std::is_sorted(batch.cbegin(), batch.cend(), newerFirst))
        std::stable_sort(batch.begin(), batch.end(), newerFirst);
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
    auto arriving = batch.begin();
    for (qsizetype done = 1; stored != transactions.cend() || arriving != batch.end(); ++done) {
        if (done % kCheckEvery == 0 && cancelled && cancelled())
            return std::nullopt;
        if (stored == transactions.cend() || (arriving != batch.end() && newerFirst(*arriving, *stored))) {
            if (arriving == batch.begin())
                insert.firstAt = insert.merged.size();
            insert.merged.append(std::move(*arriving++));
        } else
            insert.merged.append(*stored++);
    }
    return insert;
}

void asLedger(QList<Transaction>& list, qsizetype expected)
{
    using detail::LargeList;
    if (list.isEmpty() && expected >= LargeList::kFrom) {
        list = LargeList::emptyWithRoomInFront<Transaction>(expected);
        return;
    }
    if (list.size() >= LargeList::kFrom) {
        // Room in front is room the list does not use: one that leaves less unused than that has
        // none, and is moved (or, shared, copied) into a block with room in front. One that leaves
        // more was made with it (read from a file, or made here before).
        const bool roomy = list.capacity() - list.size() >= LargeList::kFrontRoom + expected;
        if (!list.isDetached() || !roomy)
            LargeList::regrow(list, expected);
        return;
    }
    // A short one is only made a list of its own: copying it costs little wherever it happens.
    if (!list.isDetached())
        list = QList<Transaction>(list.cbegin(), list.cend());
    list.reserve(list.size() + expected);
}

bool isSameList(const QList<Transaction>& list, const QList<Transaction>& base)
{
    return list.size() == base.size() && list.constData() == base.constData();
}

qsizetype replaceSorted(QList<Transaction>& txs, qsizetype index, const Transaction& tx)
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
    // Only the ones between its old place and its new one move, as one block.
    txs[index] = tx;
    listmoves::move(txs, index, at);
    return at;
}

QSet<QUuid> remove(QList<Transaction>& txs, const QSet<QUuid>& ids, QList<Transaction>* removedOut, qsizetype* firstOut)
{
    QSet<QUuid> removed;
    if (firstOut)
        *firstOut = txs.size();
    if (ids.isEmpty())
        return removed;
    const FilteredIds sought(ids);
    // One id is compared as it is, which on the way down a long ledger costs a fraction of a hash
    // per record.
    const auto first =
        ids.size() == 1
            ? std::find_if(txs.cbegin(), txs.cend(),
                           [only = *ids.cbegin()](const Transaction& t) { return t.id == only; })
            : std::find_if(txs.cbegin(), txs.cend(), [&](const Transaction& t) { return sought.contains(t.id); });
    if (first == txs.cend())
        return removed;
    const qsizetype firstIndex = first - txs.cbegin();
    if (firstOut)
        *firstOut = firstIndex;
    if (ids.size() == 1) {
        // One: the shorter side moves, as one block of bytes.
        Transaction gone = std::move(txs[firstIndex]);
        listmoves::remove(txs, firstIndex, 1);
        removed.insert(gone.id);
        if (removedOut)
            removedOut->append(std::move(gone));
        return removed;
    }
    qsizetype write = firstIndex;
    const qsizetype rest = txs.size() - firstIndex;
    if (removedOut && removedOut->isEmpty() && ids.size() > rest / 2) {
        // Most of the list goes (a whole ledger selected and deleted): the ones that go keep the
        // list's own memory and the fewer that stay move to a new list. Memory touched for the
        // first time is what costs here, far more than moving a record.
        QList<Transaction> kept;
        kept.reserve(txs.size() - std::min(ids.size(), rest));
        for (qsizetype i = 0; i < firstIndex; ++i)
            kept.append(std::move(txs[i]));
        write = 0;
        for (qsizetype read = firstIndex; read < txs.size(); ++read) {
            if (!sought.contains(txs.at(read).id)) {
                kept.append(std::move(txs[read]));
                continue;
            }
            if (read != write)
                txs[write] = std::move(txs[read]);
            ++write;
        }
        txs.resize(write);
        *removedOut = std::exchange(txs, std::move(kept));
        // Every id found (the usual case) is the set asked for; only otherwise is one made.
        if (removedOut->size() == ids.size())
            return ids;
        for (const Transaction& t : std::as_const(*removedOut))
            removed.insert(t.id);
        return removed;
    }
    removed.reserve(std::min(ids.size(), rest));
    if (removedOut)
        removedOut->reserve(removedOut->size() + std::min(ids.size(), rest));
    for (qsizetype read = write; read < txs.size(); ++read) {
        if (sought.contains(txs.at(read).id)) {
            removed.insert(txs.at(read).id);
            if (removedOut)
                removedOut->append(std::move(txs[read]));
            continue;
        }
        if (read != write)
            txs[write] = std::move(txs[read]);
        ++write;
    }
    txs.resize(write);
    return removed;
}

} // namespace kv::txorder
