#pragma once

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace kv {

struct NetWorthPoint
{
    QDateTime month; // first instant of the local month
    double value = 0;

    bool operator==(const NetWorthPoint&) const = default;
};

// Net worth with its two sides, from one pass over the transactions.
struct NetWorthFigures
{
    double netWorth = 0;
    double totalAssets = 0;
    double totalLiabilities = 0;

    bool operator==(const NetWorthFigures&) const = default;
};

// Wallet balances, net worth, debt and holding totals. Balances are in the wallet's currency; every
// other figure is in the base currency.
class Balances
{
public:
    Balances() = delete;

    // The as-of moment that counts every transaction, future-dated ones included.
    static QDateTime distantFuture();

    // The first wallet with that id, archived ones included.
    static std::optional<Account> account(const AppData& data, const std::optional<QUuid>& id);
    static QList<Account> activeAccounts(const AppData& data);

    // Opening balance plus every transaction dated at or before `asOf`.
    static double balance(const AppData& data, const Account& account, const QDateTime& asOf);
    // Current balance (as of the far future) of every stored wallet, by index in `data.accounts`,
    // computed in one pass.
    static QList<double> currentBalances(const AppData& data);

    static NetWorthFigures netWorthFigures(const AppData& data);
    // The same from balances already computed by currentBalances().
    static NetWorthFigures netWorthFigures(const AppData& data, const QList<double>& currentBalances);
    static double netWorth(const AppData& data) { return netWorthFigures(data).netWorth; }
    static double totalAssets(const AppData& data) { return netWorthFigures(data).totalAssets; }
    static double totalLiabilities(const AppData& data) { return netWorthFigures(data).totalLiabilities; }

    // One point per local month, oldest first, the month of `now` last: the included wallets'
    // balance as of the end of the month (everything dated before the first instant of the next
    // month), at today's rates, liabilities as minus their magnitude. Holdings and debts are not
    // included. A count of 0 or less gives an empty list.
    static QList<NetWorthPoint> netWorthHistory(const AppData& data, int months, const QDateTime& now = Clock::now());

    static double debtIOweTotal(const AppData& data);
    static double debtOwedToMeTotal(const AppData& data);
    static double holdingsValue(const AppData& data);
    static double holdingsCost(const AppData& data);
};

} // namespace kv
