#pragma once

#include "core/finance/Balances.h"
#include "core/finance/WalletSummary.h"
#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// Everything the wallets screen shows, computed in one go per document change so the screen never
// walks the transactions per card or per paint.
struct WalletsOverview
{
    NetWorthFigures totals;
    QList<Account> active;                 // the wallets not archived, in stored order
    QList<double> activeBalances;          // index for index with `active`, each in its wallet's currency
    std::optional<AccountSummary> summary; // none without an active wallet
    QList<NetWorthPoint> history;          // the last six months, oldest first
    bool showsChart = false;               // some point of the history is not exactly 0
};

// What one wallet card says.
struct WalletCardTexts
{
    QString balance;                    // in the wallet's own currency
    bool balanceIsOwed = false;         // a card or loan with a balance other than exactly 0
    std::optional<QString> baseLine;    // "≈ " and the base-currency value, for a foreign wallet
    std::optional<double> usedFraction; // credit cards with a positive limit: |balance| / limit, unclamped
    std::optional<QString> limitLine;   // "$750.00 of $1,000.00 limit"
};

// Figures and texts of the wallets screen, its cards and its transfer sheet.
class WalletFigures
{
public:
    WalletFigures() = delete;

    static constexpr int kHistoryMonths = 6;
    static constexpr int kTypeChips = 5;

    static WalletsOverview overview(const AppData& data, const QDateTime& now = Clock::now());
    // The same from figures worked out elsewhere: Balances::currentBalances, the summary for them
    // and Balances::netWorthHistory over kHistoryMonths.
    static WalletsOverview overview(const AppData& data, const QList<double>& balances, const AccountSummary& summary,
                                    QList<NetWorthPoint> history);
    static bool chartShown(const QList<NetWorthPoint>& history);

    static WalletCardTexts card(const AppData& data, const Account& account, double balance);
    // The symbol shown for a wallet type when the wallet has no logo.
    static QString typeSymbol(AccountType type);

    // Summary items: "Chase · $1,200.00", "Chase · 12 txns", "Credit Card: -$300.00".
    static QString biggestText(const AccountSummary& summary, const QString& baseSymbol);
    static QString mostActiveText(const AccountSummary& summary);
    static QString typeChipText(const AccountTypeTotal& total, const QString& baseSymbol);

    // The wallet "Add Wallet" proposes: checking, the base currency, counted in net worth.
    static Account newWallet(const AppData& data);
    // A name counts once spaces and tabs are trimmed from both ends.
    static bool nameAccepted(const QString& name);

    // The transfer a sheet with these choices records, or none while it may not be recorded (a side
    // not chosen, both sides the same wallet, an amount that is not above 0 or not finite). The
    // amount is in the source wallet's currency (the base currency when that wallet is gone).
    static std::optional<Transaction> transfer(const AppData& data, const std::optional<QUuid>& from,
                                               const std::optional<QUuid>& to, double amount, const QDateTime& date,
                                               const QString& note);
};

// Writes of the wallets screen and its editor; each finds its record by id, the first one stored.
class WalletRecords
{
public:
    WalletRecords() = delete;

    // Replaces the first wallet with `account`'s id whole; false (nothing changed) when none has it.
    static bool replace(QList<Account>& accounts, const Account& account);
    // Sets `archived` on the first wallet with that id and nothing else; false when none has it.
    static bool archive(QList<Account>& accounts, const QUuid& id);
};

} // namespace kv
