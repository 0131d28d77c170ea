/*
 * Builds and combines descriptions of document changes. The factory functions set the touched
 * parts and, for transactions, either exact added, removed and changed id sets or an inexact
 * whole-list flag. between() derives such a description by comparing two documents, using
 * shared-data checks to skip lists that were never copied. merge() folds a later change into this
 * one and keeps the id sets only while both sides are exact.
 */
#include "core/store/DocumentChange.h"

#include "core/model/AppData.h"

#include <QHash>

#include <algorithm>

namespace kv {

DocumentChange::Parts DocumentChange::allParts()
{
    // This is the union of every Part enumerator, and isEverything compares against it, so each
    // new part has to be added here too.
    return Transactions | Budgets | Wishlist | Recurring | Goals | Contacts | Accounts | Debts | Rules | Reports |
           Holdings | FxRates | Settings;
}

DocumentChange DocumentChange::everything()
{
    return of(allParts());
}

DocumentChange DocumentChange::of(Parts parts)
{
    DocumentChange change;
    change.m_parts = parts;
    // A part-level change names no transactions, so a transaction list among its parts counts as
    // wholly changed.
    change.m_exactTransactions = false;
    return change;
}

DocumentChange DocumentChange::transactions(QSet<QUuid> added, QSet<QUuid> removed, QSet<QUuid> changed)
{
    DocumentChange change;
    change.m_parts = Transactions;
    change.m_added = std::move(added);
    change.m_removed = std::move(removed);
    change.m_changed = std::move(changed);
    return change;
}

DocumentChange DocumentChange::derivedInBulk(QSet<QUuid> changed)
{
    // Re-categorised records count as changed, never as added or removed.
    DocumentChange change = transactions({}, {}, std::move(changed));
    change.m_derivedInBulk = true;
    return change;
}

DocumentChange::Parts DocumentChange::differingParts(const AppData& before, const AppData& after)
{
    Parts parts;
    // Transactions are not compared element by element: any unshared list counts as differing.
    // between() works out the exact sets itself.
    if (!before.transactions.isSharedWith(after.transactions))
        parts |= Transactions;
    // A list still shared is the same list and needs no comparison. An unshared list with equal
    // values does not count as differing.
    const auto differ = [](const auto& a, const auto& b) { return !a.isSharedWith(b) && a != b; };
    if (differ(before.budgets, after.budgets))
        parts |= Budgets;
    if (differ(before.wishlist, after.wishlist))
        parts |= Wishlist;
    if (differ(before.recurring, after.recurring))
        parts |= Recurring;
    if (differ(before.goals, after.goals))
        parts |= Goals;
    if (differ(before.contacts, after.contacts))
        parts |= Contacts;
    if (differ(before.accounts, after.accounts))
        parts |= Accounts;
    if (differ(before.debts, after.debts))
        parts |= Debts;
    if (differ(before.rules, after.rules))
        parts |= Rules;
    if (differ(before.reports, after.reports))
        parts |= Reports;
    if (differ(before.holdings, after.holdings))
        parts |= Holdings;
    if (!before.fxRates.isSharedWith(after.fxRates) && before.fxRates != after.fxRates)
        parts |= FxRates;
    // Settings have no shared-data check and are always compared by value.
    if (!(before.settings == after.settings))
        parts |= Settings;
    return parts;
}

DocumentChange DocumentChange::between(const AppData& before, const AppData& after)
{
    // Transactions are taken out of the parts here. They are added back below only in a form this
    // comparison can vouch for.
    DocumentChange change = of(differingParts(before, after) & ~Parts(Transactions));
    if (before.transactions.isSharedWith(after.transactions))
        return change;

    const TransactionList& was = before.transactions;
    const TransactionList& now = after.transactions;
    QHash<QUuid, qsizetype> wasAt;
    wasAt.reserve(was.size());
    for (qsizetype i = 0; i < was.size(); ++i) {
        // A repeated id in the old list makes ids ambiguous, so the list is reported as wholly
        // changed; the same holds for a repeat in the new list below.
        if (wasAt.contains(was.at(i).id)) {
            change.merge(of(Transactions)); // repeated ids: no exact description
            return change;
        }
        wasAt.insert(was.at(i).id, i);
    }
    QSet<QUuid> added;
    QSet<QUuid> changed;
    QSet<QUuid> seen;
    seen.reserve(now.size());
    QList<qsizetype> keptOrder; // positions in `was` of the unchanged ones, in the order of `now`
    keptOrder.reserve(now.size());
    for (const Transaction& tx : now) {
        if (seen.contains(tx.id)) {
            change.merge(of(Transactions));
            return change;
        }
        seen.insert(tx.id);
        const auto it = wasAt.constFind(tx.id);
        // Each new record is sorted by id: unknown ids are added, ids whose record differs are
        // changed, and equal ones note their old position.
        if (it == wasAt.constEnd())
            added.insert(tx.id);
        else if (!(was.at(*it) == tx))
            changed.insert(tx.id);
        else
            keptOrder.append(*it);
    }
    QSet<QUuid> removed;
    for (const Transaction& tx : was) {
        if (!seen.contains(tx.id))
            removed.insert(tx.id);
    }
    // Same ids, equal records, same count and unchanged order means the list only lost its
    // sharing, so no transaction part is announced.
    if (added.isEmpty() && removed.isEmpty() && changed.isEmpty() && was.size() == now.size() &&
        std::is_sorted(keptOrder.cbegin(), keptOrder.cend()))
        return change;
    // The unchanged ones must keep their order among themselves for the ids to say it all.
    if (!std::is_sorted(keptOrder.cbegin(), keptOrder.cend())) {
        // For example, old [A, B] and new [B, A] with both records unchanged give keptOrder [1,
        // 0], which is unsorted. A pure reorder cannot be told by id sets, so the whole list is
        // reported.
        change.merge(of(Transactions));
        return change;
    }
    // transactionsKeptAbove stays 0 here, meaning unknown, because the comparison tracks no
    // untouched prefix.
    change.merge(transactions(std::move(added), std::move(removed), std::move(changed)));
    return change;
}

bool DocumentChange::mentions(const QUuid& id) const
{
    return m_added.contains(id) || m_removed.contains(id) || m_changed.contains(id);
}

void DocumentChange::merge(const DocumentChange& later)
{
    // Skipping an empty later change keeps this change's exactness and id sets as they were.
    if (later.isEmpty())
        return;
    const bool hadTransactions = touches(Transactions);
    const bool laterTransactions = later.touches(Transactions);
    m_parts |= later.m_parts;
    if (!laterTransactions)
        return;
    // If this change had not touched transactions, its sets and flags hold nothing meaningful, so
    // the later change's are taken whole.
    if (!hadTransactions) {
        m_exactTransactions = later.m_exactTransactions;
        m_derivedInBulk = later.m_derivedInBulk;
        m_added = later.m_added;
        m_removed = later.m_removed;
        m_changed = later.m_changed;
        m_keptAbove = later.m_keptAbove;
        return;
    }
    // Each change left its own top as it was: the two together leave the shorter one.
    m_keptAbove = std::min(m_keptAbove, later.m_keptAbove);
    // One inexact side makes the result inexact. For example, an exact one-id change followed by
    // of(Transactions) yields no sets at all.
    m_exactTransactions = m_exactTransactions && later.m_exactTransactions;
    // The result counts as bulk only if both sides were. One ordinary edit makes the merged change
    // ordinary, and the save's merge then keeps its usual rule.
    m_derivedInBulk = m_derivedInBulk && later.m_derivedInBulk;
    if (!m_exactTransactions) {
        m_added.clear();
        m_removed.clear();
        m_changed.clear();
        return;
    }
    // The sets are united without reconciling them: an id added earlier and changed later is named
    // in both sets, which still makes mentions() true for it.
    m_added.unite(later.m_added);
    m_removed.unite(later.m_removed);
    m_changed.unite(later.m_changed);
}

} // namespace kv
