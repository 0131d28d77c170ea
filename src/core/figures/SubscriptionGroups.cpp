#include "core/figures/SubscriptionGroups.h"

#include <algorithm>
#include <cmath>

namespace kv {

using finance_detail::ms;

void SubscriptionGroups::clear()
{
    m_built = false;
    m_groupOfKey.clear();
    m_payees = {};
    m_groupOfPayee.clear();
    m_groups.clear();
    m_groupOfId.clear();
}

void SubscriptionGroups::rebuild(const AppData& data)
{
    clear();
    m_groupOfId.reserve(size_t(data.transactions.size()));
    for (const Transaction& tx : data.transactions) {
        if (!join(tx)) {
            clear();
            return;
        }
    }
    m_built = true;
}

int SubscriptionGroups::groupOf(const QString& payee)
{
    const size_t spelling = size_t(m_payees.intern(payee));
    if (spelling < m_groupOfPayee.size())
        return m_groupOfPayee[spelling];
    const QString key = payee.toLower();
    auto it = m_groupOfKey.constFind(key);
    if (it == m_groupOfKey.constEnd()) {
        it = m_groupOfKey.insert(key, int(m_groups.size()));
        m_groups.emplace_back();
    }
    m_groupOfPayee.push_back(*it);
    return *it;
}

bool SubscriptionGroups::join(const Transaction& tx)
{
    if (tx.type != TxType::Expense || tx.payee.isEmpty())
        return true;
    const int at = groupOf(tx.payee);
    // A second transaction under one id: nothing could tell which of them a later change meant.
    if (!m_groupOfId.emplace(tx.id, at))
        return false;
    Group& group = m_groups[size_t(at)];
    group.members.push_back({ms(tx.date), tx.id, tx.amount, tx.currency});
    group.dirty = true;
    return true;
}

bool SubscriptionGroups::apply(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived)
{
    if (!m_built)
        return false;
    // Each group the departures touch is swept once: erasing them one by one moved a large group's
    // members once per departure, which made deleting every row cost seconds.
    std::vector<int> touched;
    for (const QUuid& id : gone) {
        const std::optional<int> at = m_groupOfId.take(id);
        if (!at)
            continue;
        touched.push_back(*at);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int g : touched) {
        Group& group = m_groups[size_t(g)];
        std::erase_if(group.members, [&](const Member& m) { return gone.contains(m.id); });
        group.dirty = true;
    }
    for (const Transaction* tx : arrived) {
        if (!join(*tx)) {
            clear();
            return false;
        }
    }
    return true;
}

qsizetype SubscriptionGroups::indexOf(const AppData& data, const Member& m)
{
    const TransactionList& txs = data.transactions;
    auto it = std::partition_point(txs.cbegin(), txs.cend(), [&](const Transaction& tx) { return ms(tx.date) > m.at; });
    for (; it != txs.cend() && ms(it->date) == m.at; ++it) {
        if (it->id == m.id)
            return it - txs.cbegin();
    }
    return -1;
}

std::vector<const SubscriptionGroups::Member*> SubscriptionGroups::inListOrder(const AppData& data, const Group& group)
{
    std::vector<const Member*> order;
    order.reserve(group.members.size());
    for (const Member& m : group.members)
        order.push_back(&m);
    std::sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->at > b->at; });
    // Only members of one instant need their places in the list: the search is kept to them.
    for (auto run = order.begin(); run != order.end();) {
        const auto end = std::find_if(run, order.end(), [&](const Member* m) { return m->at != (*run)->at; });
        if (end - run > 1) {
            std::vector<std::pair<qsizetype, const Member*>> placed;
            for (auto it = run; it != end; ++it)
                placed.emplace_back(indexOf(data, **it), *it);
            std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [index, m] : placed)
                *run++ = m;
        }
        run = end;
    }
    return order;
}

void SubscriptionGroups::work(const AppData& data, const finance_detail::RateTable& rates, Group& group)
{
    group.dirty = false;
    group.sub.reset();
    const int n = int(group.members.size());
    if (n < 3)
        return;
    // The members in list order, as detectSubscriptions meets them.
    const std::vector<const Member*> order = inListOrder(data, group);
    std::vector<double> values;
    values.reserve(size_t(n));
    double sum = 0;
    for (const Member* m : order) {
        values.push_back(m->amount * rates(m->currency));
        sum += values.back();
    }
    const double mean = sum / n;
    if (!(mean > 0))
        return;
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    if (!(std::sqrt(squares / n) / mean < 0.15))
        return;
    // The first in the list is the newest: it names the group and dates it.
    const qsizetype at = indexOf(data, *order.front());
    if (at < 0)
        return; // cannot happen while the groups follow every change
    const Transaction& first = data.transactions.at(at);
    group.sub = reports::DetectedSub{first.payee, mean, n, first.date};
}

QList<reports::DetectedSub> SubscriptionGroups::detected(const AppData& data)
{
    // Groups in order of their newest member's place in the list (first appearance).
    std::vector<std::pair<qsizetype, const reports::DetectedSub*>> found;
    const finance_detail::RateTable rates(data);
    for (Group& group : m_groups) {
        if (group.dirty)
            work(data, rates, group);
        if (!group.sub)
            continue;
        const auto newest = std::max_element(group.members.cbegin(), group.members.cend(),
                                             [](const Member& a, const Member& b) { return a.at < b.at; });
        // Among members of one instant the first in the list comes first.
        qsizetype first = indexOf(data, *newest);
        for (const Member& m : group.members) {
            if (m.at == newest->at)
                first = std::min(first, indexOf(data, m));
        }
        found.emplace_back(first, &*group.sub);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<reports::DetectedSub> out;
    out.reserve(qsizetype(found.size()));
    for (const auto& [index, sub] : found)
        out.append(*sub);
    std::stable_sort(out.begin(), out.end(), [](const reports::DetectedSub& a, const reports::DetectedSub& b) {
        return a.monthly > b.monthly;
    });
    return out;
}

} // namespace kv
