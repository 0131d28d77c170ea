#pragma once

#include "core/figures/IdMap.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/ReportFigures.h"
#include "core/model/AppData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kv {

// The expenses grouped by payee (compared lower-cased) as reports::detectSubscriptions groups
// them, kept across changes: a change regroups only the transactions it names and works out again
// only the groups they left or joined. The result equals detectSubscriptions over the same list.
// Needs the list newest first (the store's order); the owner checks that.
class SubscriptionGroups
{
public:
    // Groups every expense of `data` afresh.
    void rebuild(const AppData& data);
    bool isBuilt() const { return m_built; }
    void clear();
    // The transactions with the `gone` ids left the list (or were changed into `arrived`) and the
    // `arrived` ones are in it now.
    // False when the groups could not follow (then they are cleared).
    bool apply(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived);

    QList<reports::DetectedSub> detected(const AppData& data);

private:
    // What working a group out reads of a transaction, kept so that it need not be found in the
    // list again.
    struct Member
    {
        qint64 at = 0; // the transaction's instant (ms); the list is ordered by it
        QUuid id;
        double amount = 0;
        QString currency;
    };
    struct Group
    {
        std::vector<Member> members; // in no particular order; put in list order when worked out
        bool dirty = true;
        std::optional<reports::DetectedSub> sub;
    };
    // Index of the transaction in the newest-first list, or -1.
    static qsizetype indexOf(const AppData& data, const Member& m);
    // The members in list order: newest first, those of one instant by their place in the list.
    static std::vector<const Member*> inListOrder(const AppData& data, const Group& group);
    // False when the id is in a group already.
    bool join(const Transaction& tx);
    // The group of a payee as written; its lower-cased key is worked out once per spelling.
    int groupOf(const QString& payee);
    void work(const AppData& data, const finance_detail::RateTable& rates, Group& group);

    bool m_built = false;
    QHash<QString, int> m_groupOfKey;
    finance_detail::StringIndex m_payees;
    std::vector<int> m_groupOfPayee; // by the payee's index in m_payees
    std::vector<Group> m_groups;
    IdMap<int> m_groupOfId;
};

} // namespace kv
