/*
 * Reapplies the category rules to a snapshot copy, which is safe to call away from the document,
 * and records each transaction they changed with its index and both versions. write then puts
 * those changes into the live document. If its revision still matches the snapshot, each change
 * goes in whole at its index. Otherwise each change is matched by id and only the category is
 * copied, and only onto records the user has not recategorized since the snapshot.
 */
#include "core/store/RulesApply.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/FinanceDetail.h"
#include "core/store/DocumentHost.h"

#include <unordered_map>

namespace kv::rulesapply {

namespace {

bool sameCategory(const Transaction& a, const Transaction& b)
{
    return a.type == b.type && a.category == b.category && a.subcategory == b.subcategory;
}

} // namespace

Outcome compute(const AppData& snapshot, quint64 revision, const std::function<bool()>& cancelled)
{
    Outcome outcome;
    outcome.revision = revision;
    if (cancelled && cancelled())
        return outcome;
    // The copy shares its lists with the snapshot until the rules write a transaction; each one
    // they change is written back at its own index.
    AppData applied = snapshot;
    // Cancellation is checked again after the rules ran, since that pass can be long.
    if (CategoryLogic::applyRulesToAll(applied) == 0 || (cancelled && cancelled()))
        return outcome;
    const TransactionList& before = snapshot.transactions;
    const TransactionList& after = std::as_const(applied).transactions;
    // Walked side by side: a read by position would look up each record's block.
    qsizetype i = 0;
    // The pairing by position assumes the rules only rewrite records in place; the walk ends at
    // the shorter list.
    for (auto b = before.cbegin(), a = after.cbegin(); b != before.cend() && a != after.cend(); ++b, ++a, ++i) {
        if (!(*b == *a))
            outcome.changes.append({i, *b, *a});
    }
    return outcome;
}

int write(DocumentHost& document, const Outcome& outcome)
{
    if (outcome.changes.isEmpty())
        return 0;
    int count = 0;
    const bool unmoved = document.revision() == outcome.revision;
    document.editTracked([&](AppData& d) -> std::optional<DocumentChange> {
        TransactionList& txs = d.transactions;
        QSet<QUuid> touched;
        if (unmoved) {
            // Nothing moved since the copy: each change goes where the copy had it.
            for (const Recategorized& change : outcome.changes) {
                // Same revision means the same list, so the stored index still names the same
                // transaction.
                txs[change.index] = change.after;
                touched.insert(change.after.id);
                ++count;
            }
        } else {
            std::unordered_map<QUuid, qsizetype, finance_detail::UuidHash> indexOf;
            indexOf.reserve(size_t(txs.size()));
            for (qsizetype i = 0; i < txs.size(); ++i)
                indexOf.emplace(txs.at(i).id, i);
            for (const Recategorized& change : outcome.changes) {
                const auto found = indexOf.find(change.before.id);
                if (found == indexOf.end())
                    continue;
                const Transaction& stored = std::as_const(txs).at(found->second);
                // The record's category changed after the snapshot; that later edit wins and the
                // rule result is dropped.
                if (!sameCategory(stored, change.before))
                    continue;
                // Only the category fields are carried over, so edits to amounts, notes or dates
                // made since the snapshot survive.
                Transaction updated = stored;
                updated.category = change.after.category;
                updated.subcategory = change.after.subcategory;
                if (updated == stored)
                    continue;
                txs[found->second] = std::move(updated);
                touched.insert(change.before.id);
                ++count;
            }
        }
        if (touched.isEmpty())
            return std::nullopt;
        return DocumentChange::derivedInBulk(std::move(touched));
    });
    return count;
}

} // namespace kv::rulesapply
