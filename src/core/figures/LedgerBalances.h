#pragma once

#include "core/finance/Balances.h"
#include "core/finance/WalletSummary.h"
#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>

namespace kv {

class LedgerMonths;

// The wallets' balances, the net-worth history and the wallets' summary, added up from a
// document's month sums (each month's movements and mentions per wallet) in place of its
// transactions. Each answer equals Balances' and WalletSummary's over the same document to the
// cent. Every month must be summed (LedgerMonths::allMonths).
class LedgerBalances
{
public:
    LedgerBalances(const LedgerMonths& months, const AppData& data);

    QList<double> currentBalances() const;
    QList<NetWorthPoint> netWorthHistory(int months, const QDateTime& now) const;
    // WalletSummary::accountSummary, from the months' counts of the wallets named.
    AccountSummary accountSummary(const QList<double>& currentBalances) const;

private:
    const LedgerMonths& m_months;
    const AppData& m_data;
};

} // namespace kv
