/*
 * Works out wallet balances, net worth and its monthly history, plus debt and holding totals, from
 * an AppData, with a RateTable built from the same data. Where every wallet's balance is needed at
 * once, transactions are applied through a WalletIndex and forEachMove; balance() instead scans
 * the list for a single wallet. currentBalances feeds netWorthFigures, which expects its balances
 * indexed like data.accounts.
 */
#include "core/finance/Balances.h"

#include "core/finance/FinanceDetail.h"

#include <cmath>

namespace kv {

using namespace finance_detail;

namespace {

double remainingBase(const Debt& debt, const RateTable& rates)
{
    // Converted to the base currency at the rate of the debt's own currency.
    return debt.remaining() * rates(debt.currency);
}

double debtTotal(const AppData& data, DebtKind kind)
{
    const RateTable rates(data);
    double sum = 0;
    for (const Debt& d : data.debts) {
        // A settled debt counts nothing, whatever amount remains on it.
        if (d.kind == kind && !d.settled)
            sum += remainingBase(d, rates);
    }
    return sum;
}

} // namespace

QDateTime Balances::distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<Account> Balances::account(const AppData& data, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    for (const Account& a : data.accounts) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

QList<Account> Balances::activeAccounts(const AppData& data)
{
    QList<Account> out;
    for (const Account& a : data.accounts) {
        if (!a.archived)
            out.append(a);
    }
    return out;
}

double Balances::balance(const AppData& data, const Account& account, const QDateTime& asOf)
{
    const RateTable rates(data);
    const double walletRate = rates(account.currency);
    const qint64 limit = ms(asOf);
    double sum = account.openingBalance;
    // Amounts go through the base currency: a transaction of 10 at rate 0.5 into a wallet at rate
    // 2 counts 10 × 0.5 / 2 = 2.5. A wallet rate of zero skips conversion instead of dividing by
    // it.
    auto converted = [&](const Transaction& tx) {
        if (tx.currency == account.currency || walletRate == 0)
            return tx.amount;
        return tx.amount * rates(tx.currency) / walletRate;
    };
    for (const Transaction& tx : data.transactions) {
        if (ms(tx.date) > limit)
            continue;
        // Expenses and incomes only touch their own wallet; a transfer takes from its source and
        // gives to its target, so a transfer whose two ends are both this wallet leaves it
        // unchanged.
        const bool from = tx.accountID && *tx.accountID == account.id;
        switch (tx.type) {
        case TxType::Expense:
            if (from)
                sum -= converted(tx);
            break;
        case TxType::Income:
            if (from)
                sum += converted(tx);
            break;
        case TxType::Transfer:
            if (from)
                sum -= converted(tx);
            if (tx.transferAccountID && *tx.transferAccountID == account.id)
                sum += converted(tx);
            break;
        }
    }
    return sum;
}

QList<double> Balances::currentBalances(const AppData& data)
{
    QList<double> out;
    out.reserve(data.accounts.size());
    for (const Account& a : data.accounts)
        out.append(a.openingBalance);
    // With no wallets there is nothing to apply, so the rate table and the index are never built.
    if (out.isEmpty())
        return out;
    const RateTable rates(data);
    const WalletIndex index(data, rates);
    for (const Transaction& tx : data.transactions)
        forEachMove(index, tx, [&](int w, double delta) { out[w] += delta; });
    return out;
}

NetWorthFigures Balances::netWorthFigures(const AppData& data)
{
    return netWorthFigures(data, currentBalances(data));
}

NetWorthFigures Balances::netWorthFigures(const AppData& data, const QList<double>& balances)
{
    const RateTable rates(data);
    NetWorthFigures f;
    double walletsNet = 0;
    double assets = 0;
    double liabilities = 0;
    // The balances must line up with data.accounts index for index; wallets left out of net worth
    // are skipped.
    for (qsizetype i = 0; i < data.accounts.size(); ++i) {
        const Account& a = data.accounts.at(i);
        if (!includedInNetWorth(a))
            continue;
        const double v = balances.at(i) * rates(a.currency);
        // Liabilities count by magnitude whatever their sign: a card at −300 or at +300 lowers net
        // worth by 300 and raises liabilities by 300 either way.
        if (isLiability(a.type)) {
            walletsNet -= std::abs(v);
            liabilities += std::abs(v);
        } else {
            walletsNet += v;
            assets += v;
        }
    }
    const double holdings = holdingsValue(data);
    // Holdings count as assets, and debts the user owes raise liabilities without lowering
    // netWorth; debts owed to the user appear in neither figure.
    f.netWorth = walletsNet + holdings;
    f.totalAssets = assets + holdings;
    f.totalLiabilities = liabilities + debtIOweTotal(data);
    return f;
}

QList<NetWorthPoint> Balances::netWorthHistory(const AppData& data, int months, const QDateTime& now)
{
    NetWorthHistory history(data, months, now);
    const RateTable rates(data);
    // With no months or no included wallet, the transactions are never read, and points() still
    // builds the result.
    if (months <= 0 || !history.anyIncluded())
        return history.points(rates);
    const WalletIndex index(data, rates);
    for (const Transaction& tx : data.transactions) {
        const size_t j = history.pointOf(ms(tx.date));
        // Transactions that pointOf places at an index of months or beyond belong to no point and
        // are skipped.
        if (j >= size_t(months))
            continue;
        forEachMove(index, tx, [&](int w, double delta) { history.add(w, j, delta); });
    }
    return history.points(rates);
}

double Balances::debtIOweTotal(const AppData& data)
{
    return debtTotal(data, DebtKind::IOwe);
}

double Balances::debtOwedToMeTotal(const AppData& data)
{
    return debtTotal(data, DebtKind::OwedToMe);
}

double Balances::holdingsValue(const AppData& data)
{
    const RateTable rates(data);
    double sum = 0;
    for (const Holding& h : data.holdings)
        sum += h.quantity * h.currentPrice * rates(h.currency);
    return sum;
}

double Balances::holdingsCost(const AppData& data)
{
    const RateTable rates(data);
    double sum = 0;
    for (const Holding& h : data.holdings)
        sum += h.costBasis * rates(h.currency);
    return sum;
}

} // namespace kv
