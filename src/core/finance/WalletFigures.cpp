/*
 * Turns the document into the figures and texts the wallets screen shows, such as the overview,
 * per-card texts, summary items, a proposed new wallet and a transfer transaction. overview()
 * works out balances, the summary and net-worth history once, and its second form assembles them
 * so callers holding those figures can skip the recomputation. WalletRecords holds the two
 * in-place writes to the account list.
 */
#include "core/finance/WalletFigures.h"

#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/RecordLists.h"

#include <algorithm>
#include <cmath>

namespace kv {

WalletsOverview WalletFigures::overview(const AppData& data, const QDateTime& now)
{
    const QList<double> balances = Balances::currentBalances(data);
    // The summary is computed only when some wallet is active; otherwise an empty one is passed,
    // and the second overview drops it anyway.
    const bool anyActive =
        std::any_of(data.accounts.cbegin(), data.accounts.cend(), [](const Account& a) { return !a.archived; });
    return overview(data, balances, anyActive ? WalletSummary::accountSummary(data) : AccountSummary(),
                    Balances::netWorthHistory(data, kHistoryMonths, now));
}

WalletsOverview WalletFigures::overview(const AppData& data, const QList<double>& balances,
                                        const AccountSummary& summary, QList<NetWorthPoint> history)
{
    WalletsOverview o;
    o.totals = Balances::netWorthFigures(data, balances);
    // `balances` must be index-aligned with data.accounts. Archived wallets are skipped in both
    // lists together, which keeps `active` and `activeBalances` paired.
    for (qsizetype i = 0; i < data.accounts.size(); ++i) {
        const Account& a = data.accounts.at(i);
        if (a.archived)
            continue;
        o.active.append(a);
        o.activeBalances.append(balances.at(i));
    }
    // Leaves `summary` empty when no wallet is active, whatever summary was passed in.
    if (!o.active.isEmpty())
        o.summary = summary;
    o.history = std::move(history);
    o.showsChart = chartShown(o.history);
    return o;
}

bool WalletFigures::chartShown(const QList<NetWorthPoint>& history)
{
    // An empty history gives false. A NaN point counts as non-zero, since NaN != 0 holds.
    for (const NetWorthPoint& p : history) {
        if (p.value != 0)
            return true;
    }
    return false;
}

WalletCardTexts WalletFigures::card(const AppData& data, const Account& account, double balance)
{
    WalletCardTexts t;
    const QString symbol = Currencies::symbol(account.currency);
    t.balance = money::format(balance, symbol);
    // Only liability types with a non-zero balance are flagged as owed, so a paid-off card shows
    // as not owed.
    t.balanceIsOwed = isLiability(account.type) && balance != 0;
    if (account.currency != data.settings.baseCurrency) {
        const double base = balance * money::rate(data, account.currency);
        t.baseLine = QStringLiteral("\u2248 ") + money::format(base, money::baseSymbol(data));
    }
    // Uses the absolute balance, so the sign convention of card balances does not matter. A
    // balance of -750 on a 1000 limit gives 0.75, and -1500 gives 1.5, which is left unclamped.
    if (account.type == AccountType::CreditCard && account.creditLimit > 0) {
        t.usedFraction = std::abs(balance) / account.creditLimit;
        t.limitLine = money::format(std::abs(balance), symbol) + QStringLiteral(" of ") +
                      money::format(account.creditLimit, symbol) + QStringLiteral(" limit");
    }
    return t;
}

QString WalletFigures::typeSymbol(AccountType type)
{
    // Returns a symbol name, not display text. Other, and any value not listed, falls through to
    // the generic wallet symbol.
    switch (type) {
    case AccountType::Checking:
        return QStringLiteral("building.columns");
    case AccountType::Savings:
        return QStringLiteral("banknote");
    case AccountType::CreditCard:
        return QStringLiteral("creditcard");
    case AccountType::Cash:
        return QStringLiteral("dollarsign.circle");
    case AccountType::MobileMoney:
        return QStringLiteral("iphone");
    case AccountType::Investment:
        return QStringLiteral("chart.line.uptrend.xyaxis");
    case AccountType::Loan:
        return QStringLiteral("doc.text");
    case AccountType::Other:
        break;
    }
    return QStringLiteral("wallet.pass");
}

QString WalletFigures::biggestText(const AccountSummary& summary, const QString& baseSymbol)
{
    // Empty text when the summary has no biggest wallet, so the caller can hide the item.
    if (!summary.biggest)
        return {};
    return summary.biggest->name + QStringLiteral(" \u00b7 ") + money::format(summary.biggestValue, baseSymbol);
}

QString WalletFigures::mostActiveText(const AccountSummary& summary)
{
    if (!summary.mostActive)
        return {};
    return summary.mostActive->name + QStringLiteral(" \u00b7 ") + QString::number(summary.mostActiveCount) +
           QStringLiteral(" txns");
}

QString WalletFigures::typeChipText(const AccountTypeTotal& total, const QString& baseSymbol)
{
    return toString(total.type) + QStringLiteral(": ") + money::format(total.total, baseSymbol);
}

Account WalletFigures::newWallet(const AppData& data)
{
    // Fields are set explicitly so the proposal does not depend on Account's own defaults. Every
    // call gets a fresh id.
    Account a;
    a.id = QUuid::createUuid();
    a.type = AccountType::Checking;
    a.openingBalance = 0;
    a.currency = data.settings.baseCurrency;
    a.creditLimit = 0;
    a.includeInNetWorth = true;
    a.archived = false;
    return a;
}

bool WalletFigures::nameAccepted(const QString& name)
{
    // Only space and tab count as blank. A name of line breaks alone is accepted.
    for (const QChar c : name) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

std::optional<Transaction> WalletFigures::transfer(const AppData& data, const std::optional<QUuid>& from,
                                                   const std::optional<QUuid>& to, double amount, const QDateTime& date,
                                                   const QString& note)
{
    // The check !(amount > 0) also refuses NaN, which no ordered comparison accepts. The isfinite
    // check refuses +infinity.
    if (!from || !to || *from == *to || !(amount > 0) || !std::isfinite(amount))
        return std::nullopt;
    Transaction t;
    t.id = QUuid::createUuid();
    t.date = date;
    t.payee = QStringLiteral("Transfer");
    t.category = QStringLiteral("Transfer");
    t.amount = amount;
    const std::optional<Account> source = Balances::account(data, from);
    // A `from` id matching no stored wallet still yields a transfer, recorded in the base
    // currency.
    t.currency = source ? source->currency : data.settings.baseCurrency;
    t.type = TxType::Transfer;
    t.note = note;
    t.accountID = from;
    t.transferAccountID = to;
    // New transfers start uncleared.
    t.cleared = false;
    return t;
}

bool WalletRecords::replace(QList<Account>& accounts, const Account& account)
{
    return storeRecord(accounts, account, false);
}

bool WalletRecords::archive(QList<Account>& accounts, const QUuid& id)
{
    // Only the first wallet with the id is archived. Later duplicates keep their flag.
    for (Account& a : accounts) {
        if (a.id == id) {
            a.archived = true;
            return true;
        }
    }
    return false;
}

} // namespace kv
