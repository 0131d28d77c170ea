/*
 * Checks WalletSummary::accountSummary, which counts the non-archived wallets, picks the biggest
 * and the most active, sums balances per account type and writes an insight about activity and
 * transactions with no wallet. Each case builds a small AppData and reads the resulting
 * AccountSummary.
 */
#include "FinanceTestUtil.h"

#include "core/finance/WalletSummary.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A transaction of 1 dated the first of January 2026 with the given source and optional
// destination wallets.
Transaction named(TxType type, const std::optional<QUuid>& from, const std::optional<QUuid>& to = std::nullopt)
{
    Transaction t = test::tx(type, 1, test::local(2026, 1, 1));
    t.accountID = from;
    t.transferAccountID = to;
    return t;
}

TEST(WalletSummary, NoWallets)
{
    AppData data;
    // Of four transactions without a wallet, only the three that are not transfers count as
    // unlinked in the insight.
    data.transactions = {named(TxType::Expense, {}), named(TxType::Expense, {}), named(TxType::Income, {}),
                         named(TxType::Transfer, {})};
    const AccountSummary s = WalletSummary::accountSummary(data);
    EXPECT_EQ(s.count, 0);
    EXPECT_FALSE(s.biggest);
    EXPECT_EQ(s.biggestValue, 0);
    EXPECT_TRUE(s.byType.isEmpty());
    EXPECT_EQ(s.insight,
              QStringLiteral("3 transactions aren't linked to a wallet \u2014 assign them for accurate balances."));

    data.transactions = {named(TxType::Expense, {})};
    EXPECT_EQ(WalletSummary::accountSummary(data).insight,
              QStringLiteral("1 transaction aren't linked to a wallet \u2014 assign them for accurate balances."));
}

TEST(WalletSummary, MostActiveAndUnlinked)
{
    AppData data;
    const Account main = test::wallet(QStringLiteral("Main"), AccountType::Checking, 0);
    const Account other = test::wallet(QStringLiteral("Other"), AccountType::Savings, 0);
    data.accounts = {main, other};
    // Eleven expenses plus a transfer to Other give Main twelve; the two incomes without a wallet
    // add the unlinked sentence after the activity sentence.
    for (int i = 0; i < 11; ++i)
        data.transactions.append(named(TxType::Expense, main.id));
    data.transactions.append(named(TxType::Transfer, main.id, other.id)); // counts for both
    data.transactions.append(named(TxType::Income, {}));
    data.transactions.append(named(TxType::Income, {}));
    const AccountSummary s = WalletSummary::accountSummary(data);
    EXPECT_EQ(s.mostActive->name, QStringLiteral("Main"));
    EXPECT_EQ(s.mostActiveCount, 12);
    EXPECT_EQ(s.insight, QStringLiteral("Most of your activity (12 transactions) runs through Main. 2 transactions "
                                        "aren't linked to a wallet \u2014 assign them for accurate balances."));
}

TEST(WalletSummary, BiggestAndTypes)
{
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    // S2's 50 EUR at rate 2.0 equals S1's 100, so the tie goes to S1, stored first; the Outside
    // wallet counts though excluded from net worth, the archived card does not.
    Account s1 = test::wallet(QStringLiteral("S1"), AccountType::Savings, 100);
    Account s2 = test::wallet(QStringLiteral("S2"), AccountType::Savings, 50, QStringLiteral("EUR")); // worth 100
    Account outside = test::wallet(QStringLiteral("Outside"), AccountType::Cash, 50);
    outside.includeInNetWorth = false;
    Account card = test::wallet(QStringLiteral("Card"), AccountType::CreditCard, -300);
    Account bigCard = test::wallet(QStringLiteral("Big"), AccountType::CreditCard, 5000); // liabilities never biggest
    bigCard.archived = true;
    data.accounts = {s1, s2, outside, card, bigCard};
    const AccountSummary s = WalletSummary::accountSummary(data);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.biggest->name, QStringLiteral("S1")); // earlier of two equal values
    EXPECT_DOUBLE_EQ(s.biggestValue, 100);
    ASSERT_EQ(s.byType.size(), 3);
    // Per-type totals are in base currency, Savings 100 plus 100, and ordered by size regardless
    // of sign: -300, then 200, then 50.
    EXPECT_EQ(s.byType.at(0), (AccountTypeTotal{AccountType::CreditCard, -300}));
    EXPECT_EQ(s.byType.at(1), (AccountTypeTotal{AccountType::Savings, 200}));
    EXPECT_EQ(s.byType.at(2), (AccountTypeTotal{AccountType::Cash, 50}));
    EXPECT_FALSE(s.mostActive);
    // With no linked transactions and none unlinked, the insight is empty.
    EXPECT_EQ(s.insight, QString());
}

TEST(WalletSummary, OverdrawnOnlyWalletAndLiabilitiesOnly)
{
    AppData data;
    data.accounts = {test::wallet(QStringLiteral("Checking"), AccountType::Checking, -40)};
    AccountSummary s = WalletSummary::accountSummary(data);
    EXPECT_EQ(s.biggest->name, QStringLiteral("Checking"));
    // An overdrawn wallet can still be the biggest, with a value of zero rather than its negative
    // balance.
    EXPECT_EQ(s.biggestValue, 0);

    data.accounts = {test::wallet(QStringLiteral("Card"), AccountType::CreditCard, -10),
                     test::wallet(QStringLiteral("Loan"), AccountType::Loan, -900)};
    s = WalletSummary::accountSummary(data);
    // With only a card and a loan there is no biggest wallet, and the loan's -900 comes before the
    // card's -10.
    EXPECT_FALSE(s.biggest);
    EXPECT_EQ(s.biggestValue, 0);
    ASSERT_EQ(s.byType.size(), 2);
    EXPECT_EQ(s.byType.at(0).type, AccountType::Loan);
}

TEST(WalletSummary, MostNamedWalletArchived)
{
    AppData data;
    Account gone = test::wallet(QStringLiteral("Gone"), AccountType::Checking, 0);
    gone.archived = true;
    const Account live = test::wallet(QStringLiteral("Live"), AccountType::Checking, 0);
    data.accounts = {gone, live};
    data.transactions = {named(TxType::Expense, gone.id), named(TxType::Expense, gone.id),
                         named(TxType::Expense, live.id)};
    const AccountSummary s = WalletSummary::accountSummary(data);
    // The archived wallet has the most transactions, so its count of two is kept but no wallet is
    // named and the insight stays empty.
    EXPECT_FALSE(s.mostActive);
    EXPECT_EQ(s.mostActiveCount, 2);
    EXPECT_EQ(s.insight, QString());
}

TEST(WalletSummary, TiesGoToTheWalletStoredFirst)
{
    AppData data;
    const Account a = test::wallet(QStringLiteral("A"), AccountType::Checking, 0);
    const Account b = test::wallet(QStringLiteral("B"), AccountType::Checking, 0);
    data.accounts = {b, a};
    data.transactions = {named(TxType::Expense, a.id), named(TxType::Expense, b.id)};
    // B is stored first and both have one transaction, so B wins the tie.
    EXPECT_EQ(WalletSummary::accountSummary(data).mostActive->name, QStringLiteral("B"));
}

} // namespace
