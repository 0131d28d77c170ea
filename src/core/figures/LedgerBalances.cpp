/*
 * Works out the balances, net-worth points and wallet mention counts by walking the month sums
 * from LedgerMonths instead of the transactions. Each month's per-wallet vectors are indexed by
 * the wallet's position in the document's account list.
 */
#include "core/figures/LedgerBalances.h"

#include "core/figures/LedgerMonths.h"
#include "core/finance/FinanceDetail.h"

#include <QHash>

namespace kv {

using namespace finance_detail;

LedgerBalances::LedgerBalances(const LedgerMonths& months, const AppData& data)
    : m_months(months)
    , m_data(data)
{
}

QList<double> LedgerBalances::currentBalances() const
{
    // Starts from each account's opening balance, then adds every month's net moves.
    QList<double> out;
    out.reserve(m_data.accounts.size());
    for (const Account& a : m_data.accounts)
        out.append(a.openingBalance);
    // Newest month first, as the list runs.
    for (auto it = m_months.months().crbegin(); it != m_months.months().crend(); ++it) {
        const std::vector<double>& moves = it->second->moves;
        // Only the indices shared by the month's vector and the account list are added. With three
        // accounts and moves [5, -2], the third balance stays at its opening value.
        for (size_t w = 0; w < moves.size() && w < size_t(out.size()); ++w)
            out[qsizetype(w)] += moves[w];
    }
    return out;
}

QList<NetWorthPoint> LedgerBalances::netWorthHistory(int months, const QDateTime& now) const
{
    NetWorthHistory history(m_data, months, now);
    const RateTable rates(m_data);
    // With no months asked for or no point included, the points are given without any month sums.
    if (months <= 0 || !history.anyIncluded())
        return history.points(rates);
    const size_t wallets = size_t(m_data.accounts.size());
    for (auto it = m_months.months().crbegin(); it != m_months.months().crend(); ++it) {
        // A month lies wholly before one boundary: its transactions all count from the same point.
        const size_t j = history.pointOf(it->first);
        // A point index of months or more is none of the history's points, so that month adds
        // nothing.
        if (j >= size_t(months))
            continue;
        const std::vector<double>& moves = it->second->moves;
        for (size_t w = 0; w < moves.size() && w < wallets; ++w)
            history.add(int(w), j, moves[w]);
    }
    return history.points(rates);
}

AccountSummary LedgerBalances::accountSummary(const QList<double>& currentBalances) const
{
    QHash<QUuid, int> named;
    int unlinked = 0;
    for (const auto& [start, month] : m_months.months()) {
        // Each wallet id's counts are summed over all months into one hash for WalletSummary.
        for (const auto& [id, count] : month->named)
            named[id] += count;
        unlinked += month->unlinked;
    }
    return WalletSummary::accountSummary(m_data, currentBalances, named, unlinked);
}

} // namespace kv
