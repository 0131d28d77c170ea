#pragma once

#include "core/model/AppData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

struct AccountTypeTotal
{
    AccountType type = AccountType::Checking;
    double total = 0; // base currency, signed

    bool operator==(const AccountTypeTotal&) const = default;
};

struct AccountSummary
{
    int count = 0;
    std::optional<Account> biggest;
    double biggestValue = 0;
    std::optional<Account> mostActive;
    int mostActiveCount = 0;
    QList<AccountTypeTotal> byType;
    QString insight;

    bool operator==(const AccountSummary&) const = default;
};

// The summary panel of the wallets screen.
class WalletSummary
{
public:
    WalletSummary() = delete;

    // Ties for the most active wallet go to the wallet stored first (ids of no stored wallet after
    // every stored one, then by id); equal type totals keep the order of the types' first wallets.
    static AccountSummary accountSummary(const AppData& data);
    // The same from figures worked out elsewhere: Balances::currentBalances, how often each wallet
    // id is named by a transaction (as account or transfer target) and how many income and
    // expense lines name no wallet.
    static AccountSummary accountSummary(const AppData& data, const QList<double>& balances,
                                         const QHash<QUuid, int>& named, int unlinked);
};

} // namespace kv
