/*
 * Checks the account arithmetic in Balances: a wallet's balance as of a moment, conversion through
 * fxRates, net worth with liabilities, holdings and debts, and the month-by-month net-worth
 * history. Each test builds a small AppData and compares the figures with sums written out from
 * its entries. currentBalances must match balance at distantFuture for each account, in order.
 */
#include "FinanceTestUtil.h"

#include "core/finance/Balances.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Copies t onto a source wallet; the default target clears any transfer target the copy carried.
Transaction on(Transaction t, const Account& from, const std::optional<QUuid>& to = std::nullopt)
{
    t.accountID = from.id;
    t.transferAccountID = to;
    return t;
}

TEST(Balance, DirectionTransfersAndAsOf)
{
    AppData data;
    const Account a = test::wallet(QStringLiteral("A"), AccountType::Checking, 100);
    const Account b = test::wallet(QStringLiteral("B"), AccountType::Savings, 0);
    data.accounts = {a, b};
    const QDateTime t0 = test::local(2026, 3, 10, 9);
    // A transfer from A to itself; the 30 appears nowhere in A's expected balance.
    Transaction toSelf = on(test::tx(TxType::Transfer, 30, t0), a, a.id);
    Transaction intoB = test::tx(TxType::Transfer, 20, t0);
    intoB.transferAccountID = b.id;                                 // no source wallet
    Transaction expenseNamingB = on(test::expense(7, t0), a, b.id); // transferAccountID of an expense: ignored for B
    data.transactions = {on(test::income(50, t0), a),
                         on(test::expense(15, t0.addSecs(60)), a),
                         toSelf,
                         intoB,
                         expenseNamingB,
                         on(test::tx(TxType::Transfer, 10, t0), a, b.id)};

    // Opening 100, income 50, expenses of 15 and 7, and 10 sent to B; the self-transfer nets to
    // nothing.
    EXPECT_DOUBLE_EQ(Balances::balance(data, a, Balances::distantFuture()), 100 + 50 - 15 - 7 - 10);
    EXPECT_DOUBLE_EQ(Balances::balance(data, b, Balances::distantFuture()), 20 + 10);
    // The as-of moment is inclusive.
    EXPECT_DOUBLE_EQ(Balances::balance(data, a, t0), 100 + 50 - 7 - 10);
    // A millisecond earlier, no entry counts and only the opening balance remains.
    EXPECT_DOUBLE_EQ(Balances::balance(data, a, t0.addMSecs(-1)), 100);

    const QList<double> all = Balances::currentBalances(data);
    EXPECT_DOUBLE_EQ(all.at(0), Balances::balance(data, a, Balances::distantFuture()));
    EXPECT_DOUBLE_EQ(all.at(1), Balances::balance(data, b, Balances::distantFuture()));
}

TEST(Balance, CurrencyConversion)
{
    AppData data;
    // Rates turn amounts into base terms: the 10 EUR expense is −11 in the first wallet, and an
    // income of 8 given no currency is 8 / 0.08 = 100 in the GHS wallet.
    data.fxRates = {{QStringLiteral("EUR"), 1.1}, {QStringLiteral("GHS"), 0.08}, {QStringLiteral("XZR"), 0.0}};
    const Account usd = test::wallet(QStringLiteral("USD"), AccountType::Checking, 0);
    const Account ghs = test::wallet(QStringLiteral("GHS"), AccountType::MobileMoney, 0, QStringLiteral("GHS"));
    const Account zero = test::wallet(QStringLiteral("Z"), AccountType::Cash, 0, QStringLiteral("XZR"));
    const QDateTime t = test::local(2026, 1, 5);
    data.accounts = {usd, ghs, zero};
    data.transactions = {on(test::expense(10, t, QStringLiteral("Other"), QStringLiteral("EUR")), usd),
                         on(test::income(8, t), ghs),
                         on(test::income(8, t, QStringLiteral("Salary"), QStringLiteral("EUR")), zero)};
    EXPECT_NEAR(Balances::balance(data, usd, Balances::distantFuture()), -11, 1e-9);
    EXPECT_NEAR(Balances::balance(data, ghs, Balances::distantFuture()), 100, 1e-9);
    EXPECT_DOUBLE_EQ(Balances::balance(data, zero, Balances::distantFuture()), 8); // rate 0: unconverted
    const QList<double> all = Balances::currentBalances(data);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(all.at(i), Balances::balance(data, data.accounts.at(i), Balances::distantFuture()));
}

TEST(NetWorth, LiabilitiesArchivedAndDebts)
{
    AppData data;
    Account cash = test::wallet(QStringLiteral("Cash"), AccountType::Cash, 200);
    Account card = test::wallet(QStringLiteral("Card"), AccountType::CreditCard, 50); // +50 still owed
    Account loan = test::wallet(QStringLiteral("Loan"), AccountType::Loan, -50);
    Account archived = test::wallet(QStringLiteral("Old"), AccountType::Savings, 1000);
    archived.archived = true;
    Account outside = test::wallet(QStringLiteral("Outside"), AccountType::Savings, 500);
    outside.includeInNetWorth = false;
    data.accounts = {cash, card, loan, archived, outside};
    Holding h;
    h.quantity = 2;
    h.currentPrice = 10;
    h.costBasis = 15;
    h.kind = HoldingKind::Other;
    data.holdings = {h};
    Debt owe;
    owe.principal = 100;
    Debt overpaid;
    overpaid.principal = 500;
    overpaid.payments = {DebtPayment{QUuid::createUuid(), test::local(2026, 1, 1), 200, {}},
                         DebtPayment{QUuid::createUuid(), test::local(2026, 1, 2), 400, {}}};
    Debt settled;
    settled.principal = 70;
    settled.settled = true;
    Debt owedToMe;
    owedToMe.kind = DebtKind::OwedToMe;
    owedToMe.principal = 40;
    data.debts = {owe, overpaid, settled, owedToMe};

    // The figure is 200 cash, less the 50 still owed on the card and the loan's −50, plus holdings
    // of 2 × 10. The archived wallet and the one kept outside net worth are left out.
    const NetWorthFigures f = Balances::netWorthFigures(data);
    EXPECT_DOUBLE_EQ(f.netWorth, 200 - 50 - 50 + 20);
    EXPECT_DOUBLE_EQ(f.totalAssets, 220);
    EXPECT_DOUBLE_EQ(f.totalLiabilities, 100 + 100);
    EXPECT_DOUBLE_EQ(f.netWorth, f.totalAssets - f.totalLiabilities + Balances::debtIOweTotal(data));
    EXPECT_DOUBLE_EQ(Balances::debtIOweTotal(data), 100);
    EXPECT_DOUBLE_EQ(Balances::debtOwedToMeTotal(data), 40);
    // Value is quantity times price, while costBasis is taken as a whole, not per unit.
    EXPECT_DOUBLE_EQ(Balances::holdingsValue(data), 20);
    EXPECT_DOUBLE_EQ(Balances::holdingsCost(data), 15);

    // Only the archived wallet is dropped here; account still finds it, and finds nothing for no
    // id or an unknown one.
    EXPECT_EQ(Balances::activeAccounts(data).size(), 4);
    EXPECT_EQ(Balances::account(data, archived.id)->name, QStringLiteral("Old"));
    EXPECT_FALSE(Balances::account(data, std::nullopt));
    EXPECT_FALSE(Balances::account(data, QUuid::createUuid()));
}

TEST(NetWorth, OnlyADebt)
{
    AppData data;
    Debt owe;
    owe.principal = 100;
    data.debts = {owe};
    // The debt raises liabilities alone; net worth and assets stay 0.
    EXPECT_EQ(Balances::netWorthFigures(data), (NetWorthFigures{0, 0, 100}));
}

TEST(NetWorthHistory, MonthEndsAndCount)
{
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    const Account a = test::wallet(QStringLiteral("A"), AccountType::Checking, 10);
    const Account card = test::wallet(QStringLiteral("Card"), AccountType::CreditCard, 0);
    data.accounts = {a, card};
    data.transactions = {
        on(test::income(100, test::local(2026, 4, 30, 21)), a), // last day of April, evening: April
        on(test::income(1000, test::local(2026, 5, 1, 0)), a),  // first instant of May: May
        on(test::expense(30, test::local(2026, 2, 10)), card),  // card balance -30
        on(test::income(5, test::local(2026, 7, 2)), a),        // after the current month: nowhere
    };
    // Zero months give no points; one gives the current month, stamped at its local start.
    EXPECT_TRUE(Balances::netWorthHistory(data, 0, now).isEmpty());
    const QList<NetWorthPoint> one = Balances::netWorthHistory(data, 1, now);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).month, test::local(2026, 6, 1, 0));

    const QList<NetWorthPoint> six = Balances::netWorthHistory(data, 6, now);
    ASSERT_EQ(six.size(), 6);
    // Points are stamped at month start and valued at month end. January has only the opening 10,
    // and the card expense counts from February. The April 30 evening income counts from April,
    // the May 1 income from May, and the July income in no point.
    const double want[] = {10, 10 - 30, 10 - 30, 110 - 30, 1110 - 30, 1110 - 30};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(six.at(i).month, test::local(2026, 1 + i, 1, 0)) << i;
        EXPECT_DOUBLE_EQ(six.at(i).value, want[i]) << i;
    }
}

TEST(NetWorthHistory, MonthBoundariesFollowTheLocalZone)
{
    test::ScopedZone berlin("Europe/Berlin");
    const QDateTime now = test::local(2026, 4, 10);
    AppData data;
    const Account a = test::wallet(QStringLiteral("A"), AccountType::Checking, 0);
    data.accounts = {a};
    // 23:30 local on 31 March (after the switch to summer time) is 21:30 UTC: still March.
    data.transactions = {on(test::income(7, test::local(2026, 3, 31, 23, 30)), a)};
    const QList<NetWorthPoint> h = Balances::netWorthHistory(data, 2, now);
    // The March point is local midnight on 1 March, which in Berlin's winter time is 23:00 UTC on
    // 28 February.
    EXPECT_EQ(h.at(0).month, QDateTime(QDate(2026, 2, 28), QTime(23, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(h.at(0).value, 7);
}

} // namespace
