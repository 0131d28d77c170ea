#pragma once

#include "core/model/Transaction.h"
#include "core/store/DocumentChange.h"
#include "gui/transactions/NamedTransactions.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace kv {

// Pairs the transactions remembered before a change with the store's list after it. Transactions
// the change does not name kept their order: walking both lists side by side pairs them, and
// everything between is a named one leaving or arriving. Once every named transaction has been met
// where its set says it is (an arrival in the new list only, a departure in the old one only, a
// changed one in both) and as many remain on both sides, the rest pair one to one and are not read:
// a change near the top of a long ledger costs a walk over the top only, and one the store says
// where it began costs a walk from there.
class ChangeWalk
{
public:
    // One named transaction met by the walk; unnamed ones between steps pair one to one.
    struct Step
    {
        qsizetype from = -1; // old position, or -1 for an arrival
        qsizetype to = -1;   // new position, or -1 for a departure
        qsizetype oldAt = 0; // where the walk stood in the old list
        qsizetype newAt = 0; // and in the new list
    };

    // The named transactions in walk order, or nothing when the lists do not pair as the change
    // says. `oldId(i)` is the id remembered at old position i.
    template <typename OldId>
    static std::optional<QList<Step>> walk(const DocumentChange& change, qsizetype oldN, OldId oldId,
                                           const TransactionList& now)
    {
        ChangeWalk state(change);
        const qsizetype newN = now.size();
        QList<Step> steps;
        // Above where the change began both lists hold the same transactions, none named.
        qsizetype i = std::min({change.transactionsKeptAbove(), oldN, newN});
        qsizetype j = i;
        while (i < oldN || j < newN) {
            if (state.metAll() && oldN - i == newN - j)
                break;
            if (i < oldN && j < newN && oldId(i) == now.at(j).id) {
                const QUuid id = oldId(i);
                if (state.named(id)) {
                    steps.append(Step{i, j, i, j});
                    state.meet(id, true, true);
                }
                ++i;
                ++j;
            } else if (j < newN && state.named(now.at(j).id)) {
                steps.append(Step{-1, j, i, j});
                state.meet(now.at(j).id, false, true);
                ++j;
            } else if (i < oldN && state.named(oldId(i))) {
                steps.append(Step{i, -1, i, j});
                state.meet(oldId(i), true, false);
                ++i;
            } else {
                return std::nullopt;
            }
        }
        return steps;
    }

private:
    explicit ChangeWalk(const DocumentChange& change);

    bool named(const QUuid& id) const { return m_named.contains(id); }
    // Counts `id` as met in the old list, the new one or both.
    void meet(const QUuid& id, bool inOld, bool inNew);
    bool metAll() const { return m_canStop && m_wanted == 0; }

    const DocumentChange& m_change;
    NamedTransactions m_named;
    // Each named id's sets tell where the walk must meet it; an id in two sets does not, and the
    // walk then goes to the end.
    bool m_canStop = false;
    qsizetype m_wanted = 0; // meetings still to come
    QSet<QUuid> m_metOld;
    QSet<QUuid> m_metNew;
};

} // namespace kv
