/*
 * Covers WalletFigures, which turns wallets, transactions, holdings and debts into display texts,
 * totals and a six-month history, plus WalletRecords, which edits a list of accounts by id.
 * Table-driven cases pin the balance, base-currency, used-fraction and limit texts of a wallet
 * card and the symbol of each account type. Fixture cases check overview totals, the active list,
 * the summary and the month-end history points, and the remaining cases pin chart visibility, name
 * validation, new-wallet defaults and how a transfer is built or refused.
 */
#include "FinanceTestUtil.h"

#include "core/finance/WalletFigures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;

namespace {

// Builds a transaction in category Other drawn on the from wallet, with an optional destination
// for transfers.
Transaction moved(TxType type, double amount, const QDateTime& date, const Account& from,
                  const std::optional<QUuid>& to = std::nullopt, const QString& currency = QStringLiteral("USD"))
{
    Transaction t = test::tx(type, amount, date, QStringLiteral("Other"), currency);
    t.accountID = from.id;
    t.transferAccountID = to;
    return t;
}

// One row of the card table: the wallet's type, currency, limit and balance, and the texts and
// fraction expected back; an empty optional means the card must not show that line or bar.
struct CardCase
{
    const char* what;
    AccountType type;
    QString currency;
    double creditLimit;
    double balance;
    QString balanceText;
    bool owed;
    std::optional<QString> baseLine;
    std::optional<double> fraction;
    std::optional<QString> limitLine;
};

} // namespace

TEST(WalletFigures, CardTexts)
{
    test::ScopedLocale us;
    AppData data;
    // With EUR at 1.1 the 100 EUR savings wallet reads ≈ $110.00 in base currency; GBP has no rate
    // and is counted one to one.
    data.fxRates[QStringLiteral("EUR")] = 1.1;
    // The rows show that only a credit card with a positive limit gets a fraction, the balance's
    // magnitude over the limit and not capped at one (750 over 500 gives 1.5), that credit cards
    // and loans mark any non-zero balance as owed whatever its sign, and that only foreign wallets
    // get a base line.
    const QList<CardCase> cases = {
        {"credit card three quarters used", AccountType::CreditCard, "USD", 1000, -750, "-$750.00", true, std::nullopt,
         0.75, QStringLiteral("$750.00 of $1,000.00 limit")},
        {"credit card near its limit", AccountType::CreditCard, "USD", 1000, -990.5, "-$990.50", true, std::nullopt,
         0.9905, QStringLiteral("$990.50 of $1,000.00 limit")},
        {"credit card over its limit", AccountType::CreditCard, "USD", 500, -750, "-$750.00", true, std::nullopt, 1.5,
         QStringLiteral("$750.00 of $500.00 limit")},
        {"credit card in credit uses the magnitude", AccountType::CreditCard, "USD", 1000, 250, "$250.00", true,
         std::nullopt, 0.25, QStringLiteral("$250.00 of $1,000.00 limit")},
        {"credit card without a limit", AccountType::CreditCard, "USD", 0, -750, "-$750.00", true, std::nullopt,
         std::nullopt, std::nullopt},
        {"credit card at zero", AccountType::CreditCard, "USD", 1000, 0, "$0.00", false, std::nullopt, 0.0,
         QStringLiteral("$0.00 of $1,000.00 limit")},
        {"loan never shows a bar", AccountType::Loan, "USD", 1000, -5000, "-$5,000.00", true, std::nullopt,
         std::nullopt, std::nullopt},
        {"loan at zero", AccountType::Loan, "USD", 0, 0, "$0.00", false, std::nullopt, std::nullopt, std::nullopt},
        {"checking below zero is not owed", AccountType::Checking, "USD", 0, -20, "-$20.00", false, std::nullopt,
         std::nullopt, std::nullopt},
        {"foreign wallet", AccountType::Savings, "EUR", 0, 100, "\u20ac100.00", false, QStringLiteral("\u2248 $110.00"),
         std::nullopt, std::nullopt},
        {"currency without a rate counts one to one", AccountType::Cash, "GBP", 0, 10, "\u00a310.00", false,
         QStringLiteral("\u2248 $10.00"), std::nullopt, std::nullopt},
        {"code outside the catalogue", AccountType::Other, "XYZ", 0, 1, "XYZ 1.00", false,
         QStringLiteral("\u2248 $1.00"), std::nullopt, std::nullopt},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The wallet is made with a zero opening balance; the balance under test is handed to card
        // directly.
        Account a = test::wallet(QStringLiteral("W"), c.type, 0, c.currency);
        a.creditLimit = c.creditLimit;
        const WalletCardTexts t = WalletFigures::card(data, a, c.balance);
        EXPECT_EQ(t.balance, c.balanceText);
        EXPECT_EQ(t.balanceIsOwed, c.owed);
        EXPECT_EQ(t.baseLine, c.baseLine);
        // Asserts on presence first so the fraction is dereferenced only when both sides hold one.
        ASSERT_EQ(t.usedFraction.has_value(), c.fraction.has_value());
        if (c.fraction) {
            EXPECT_DOUBLE_EQ(*t.usedFraction, *c.fraction);
        }
        EXPECT_EQ(t.limitLine, c.limitLine);
    }
}

TEST(WalletFigures, TypeSymbols)
{
    const QList<std::pair<AccountType, QString>> table = {
        {AccountType::Checking, "building.columns"},
        {AccountType::Savings, "banknote"},
        {AccountType::CreditCard, "creditcard"},
        {AccountType::Cash, "dollarsign.circle"},
        {AccountType::MobileMoney, "iphone"},
        {AccountType::Investment, "chart.line.uptrend.xyaxis"},
        {AccountType::Loan, "doc.text"},
        {AccountType::Other, "wallet.pass"},
    };
    // Ties the table to allAccountTypes, so adding a type without a row here fails.
    ASSERT_EQ(table.size(), allAccountTypes().size());
    for (const auto& [type, symbol] : table)
        EXPECT_EQ(WalletFigures::typeSymbol(type), symbol) << toString(type).toStdString();
}

// Stat cards and summary on one fixture: a foreign asset, a card, a loan, an excluded and an
// archived wallet, holdings and a debt the user owes.
TEST(WalletFigures, OverviewOfAFixture)
{
    test::ScopedLocale us;
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2.0;
    const Account checking = test::wallet(QStringLiteral("Checking"), AccountType::Checking, 1000);
    const Account euro = test::wallet(QStringLiteral("Euro"), AccountType::Savings, 300, QStringLiteral("EUR"));
    Account card = test::wallet(QStringLiteral("Visa"), AccountType::CreditCard, 0);
    card.creditLimit = 2000;
    // The loan holds a positive 4000 yet counts as 4000 owed, like the card's -200, so liabilities
    // take each balance's magnitude.
    const Account loan = test::wallet(QStringLiteral("Car loan"), AccountType::Loan, 4000);
    Account excluded = test::wallet(QStringLiteral("Side"), AccountType::Cash, 50);
    excluded.includeInNetWorth = false;
    Account archived = test::wallet(QStringLiteral("Old"), AccountType::Savings, 9999);
    archived.archived = true;
    data.accounts = {checking, euro, card, loan, excluded, archived};
    const QDateTime d = test::local(2026, 3, 10);
    data.transactions = {moved(TxType::Expense, 200, d, card), moved(TxType::Income, 500, d, checking),
                         moved(TxType::Transfer, 100, d, checking, euro.id)};
    Holding h;
    h.quantity = 2;
    h.currentPrice = 150;
    // The cost basis does not enter the totals; the holding counts at quantity times price, 300
    // EUR.
    h.costBasis = 250;
    h.currency = QStringLiteral("EUR");
    data.holdings = {h};
    Debt owe;
    owe.kind = DebtKind::IOwe;
    owe.principal = 80;
    owe.currency = QStringLiteral("USD");
    // The owed debt adds its 80 to total liabilities but, by the net-worth figure expected below,
    // is not subtracted from net worth.
    data.debts = {owe};

    const WalletsOverview o = WalletFigures::overview(data, test::local(2026, 3, 20));
    // Checking 1000 + 500 - 100 = 1400; Euro 300 + 100 USD as 50 EUR = 350 EUR = 700 USD; holdings
    // 300 EUR = 600 USD; card 200 and loan 4000 owed; the excluded and archived wallets count not.
    EXPECT_DOUBLE_EQ(o.totals.totalAssets, 1400 + 700 + 600);
    EXPECT_DOUBLE_EQ(o.totals.totalLiabilities, 200 + 4000 + 80);
    EXPECT_DOUBLE_EQ(o.totals.netWorth, 1400 + 700 + 600 - 200 - 4000);
    // Only the archived wallet is dropped: the one excluded from net worth still appears last, and
    // balances stay in each wallet's own currency, 350 EUR rather than 700 USD.
    ASSERT_EQ(o.active.size(), 5);
    EXPECT_EQ(o.active.at(4).name, QStringLiteral("Side"));
    EXPECT_EQ(o.activeBalances, (QList<double>{1400, 350, -200, 4000, 50}));

    ASSERT_TRUE(o.summary);
    EXPECT_EQ(o.summary->count, 5);
    // Checking wins at 1400 against the euro wallet's 700 in base currency; it also has two
    // transactions, the income and the outgoing transfer.
    EXPECT_EQ(WalletFigures::biggestText(*o.summary, QStringLiteral("$")), QStringLiteral("Checking \u00b7 $1,400.00"));
    EXPECT_EQ(WalletFigures::mostActiveText(*o.summary), QStringLiteral("Checking \u00b7 2 txns"));
    ASSERT_FALSE(o.summary->byType.isEmpty());
    // The loan heads the per-type totals as the largest at 4000.
    EXPECT_EQ(WalletFigures::typeChipText(o.summary->byType.first(), QStringLiteral("$")),
              QStringLiteral("Loan: $4,000.00"));
}

TEST(WalletFigures, OverviewWithoutWalletsStillHasTotals)
{
    AppData data;
    Holding h;
    h.quantity = 1;
    h.currentPrice = 10;
    data.holdings = {h};
    // Without wallets the totals still hold the holding's value of 10, there is no summary, and
    // the history still has six points.
    const WalletsOverview o = WalletFigures::overview(data, test::local(2026, 3, 20));
    EXPECT_DOUBLE_EQ(o.totals.netWorth, 10);
    EXPECT_DOUBLE_EQ(o.totals.totalAssets, 10);
    EXPECT_FALSE(o.summary);
    EXPECT_EQ(o.history.size(), 6);
    EXPECT_FALSE(o.showsChart); // holdings are not in the history
}

// Each point is the balance at its month's end: a transaction on the last evening of a month
// counts in that month, one at the first instant of the next month does not.
TEST(WalletFigures, ChartPointsAtMonthEnds)
{
    AppData data;
    const Account a = test::wallet(QStringLiteral("A"), AccountType::Checking, 100);
    data.accounts = {a};
    data.transactions = {
        moved(TxType::Income, 10, test::local(2025, 10, 31, 23, 59, 59), a),
        moved(TxType::Income, 20, test::local(2025, 11, 1, 0, 0, 0), a),
        moved(TxType::Expense, 5, test::local(2026, 1, 15), a),
        moved(TxType::Income, 1000, test::local(2026, 4, 1, 0, 0, 0), a), // after the current month
    };
    // With now in March 2026 the points run from October 2025 to March 2026: opening 100 plus 10
    // gives 110, the 20 on the first of November gives 130, the January expense of 5 leaves 125,
    // and the April income falls after the range.
    const WalletsOverview o = WalletFigures::overview(data, test::local(2026, 3, 20));
    ASSERT_EQ(o.history.size(), 6);
    const QList<std::pair<QDate, double>> expected = {
        {QDate(2025, 10, 1), 110}, {QDate(2025, 11, 1), 130}, {QDate(2025, 12, 1), 130},
        {QDate(2026, 1, 1), 125},  {QDate(2026, 2, 1), 125},  {QDate(2026, 3, 1), 125},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(o.history.at(i).month.toLocalTime().date(), expected.at(i).first) << i;
        // Each point's month is local midnight on the first day of that month.
        EXPECT_EQ(o.history.at(i).month.toLocalTime().time(), QTime(0, 0)) << i;
        EXPECT_DOUBLE_EQ(o.history.at(i).value, expected.at(i).second) << i;
    }
    EXPECT_TRUE(o.showsChart);
}

TEST(WalletFigures, ChartShownWhenAnyPointIsNotZero)
{
    // Builds points with invalid dates, so only the values decide the result.
    auto history = [](QList<double> values) {
        QList<NetWorthPoint> out;
        for (double v : values)
            out.append({QDateTime(), v});
        return out;
    };
    EXPECT_FALSE(WalletFigures::chartShown(history({0, 0, 0, 0, 0, 0})));
    // Negative zero counts as zero; any other value, however small or negative, shows the chart,
    // and an empty history shows none.
    EXPECT_FALSE(WalletFigures::chartShown(history({0, -0.0, 0, 0, 0, 0})));
    EXPECT_TRUE(WalletFigures::chartShown(history({0, 0, 0, 0, 0, 0.01})));
    EXPECT_TRUE(WalletFigures::chartShown(history({-5, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(WalletFigures::chartShown({}));
}

TEST(WalletFigures, NameAccepted)
{
    // Empty text and text of only spaces and tabs is refused; a lone newline is accepted, and
    // surrounding spaces do not matter once there is a letter.
    const QList<std::pair<QString, bool>> table = {
        {"", false}, {" ", false}, {"\t \t", false}, {" a ", true}, {"Chase", true}, {"\n", true},
    };
    for (const auto& [name, accepted] : table)
        EXPECT_EQ(WalletFigures::nameAccepted(name), accepted) << name.toStdString();
}

TEST(WalletFigures, NewWalletTakesTheBaseCurrency)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("KES");
    const Account a = WalletFigures::newWallet(data);
    EXPECT_EQ(a.currency, QStringLiteral("KES"));
    EXPECT_EQ(a.type, AccountType::Checking);
    EXPECT_TRUE(a.includeInNetWorth);
    EXPECT_FALSE(a.archived);
    EXPECT_TRUE(a.name.isEmpty());
    // Every call makes a new id.
    EXPECT_NE(a.id, WalletFigures::newWallet(data).id);
}

TEST(WalletFigures, TransferRecord)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("USD");
    const Account eur = test::wallet(QStringLiteral("Euro"), AccountType::Savings, 0, QStringLiteral("EUR"));
    const Account usd = test::wallet(QStringLiteral("Dollar"), AccountType::Checking, 0);
    data.accounts = {eur, usd};
    const QDateTime when = test::local(2026, 3, 1);

    // The transfer keeps the amount as given, in the source wallet's currency, and sets payee and
    // category to Transfer with the note carried over.
    const auto t = WalletFigures::transfer(data, eur.id, usd.id, 25.5, when, QStringLiteral("rent"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, TxType::Transfer);
    EXPECT_EQ(t->payee, QStringLiteral("Transfer"));
    EXPECT_EQ(t->category, QStringLiteral("Transfer"));
    EXPECT_TRUE(t->subcategory.isEmpty());
    EXPECT_EQ(t->amount, 25.5); // unconverted
    EXPECT_EQ(t->currency, QStringLiteral("EUR"));
    EXPECT_EQ(t->accountID, eur.id);
    EXPECT_EQ(t->transferAccountID, usd.id);
    EXPECT_EQ(t->note, QStringLiteral("rent"));
    EXPECT_EQ(t->date, when);
    EXPECT_TRUE(t->tags.isEmpty() && t->splits.isEmpty() && t->companions.isEmpty());
    EXPECT_TRUE(t->attachment.isEmpty() && t->image.isEmpty());
    EXPECT_FALSE(t->cleared);

    // A source wallet that is gone takes the base currency.
    const QUuid gone = QUuid::createUuid();
    // The result is dereferenced directly, since a missing source wallet is not a reason to
    // refuse.
    EXPECT_EQ(WalletFigures::transfer(data, gone, usd.id, 1, when, {})->currency, QStringLiteral("USD"));

    struct Refused
    {
        const char* what;
        std::optional<QUuid> from;
        std::optional<QUuid> to;
        double amount;
    };
    // Refused when either wallet is missing or both are the same, or when the amount is not a
    // finite number above zero; one cent still passes.
    const QList<Refused> refused = {
        {"no source", std::nullopt, usd.id, 1},
        {"no destination", eur.id, std::nullopt, 1},
        {"same wallet", eur.id, eur.id, 1},
        {"zero", eur.id, usd.id, 0},
        {"negative", eur.id, usd.id, -1},
        {"not a number", eur.id, usd.id, std::numeric_limits<double>::quiet_NaN()},
        {"infinite", eur.id, usd.id, std::numeric_limits<double>::infinity()},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(WalletFigures::transfer(data, r.from, r.to, r.amount, when, {})) << r.what;
    EXPECT_TRUE(WalletFigures::transfer(data, eur.id, usd.id, 0.01, when, {}));
}

TEST(WalletRecords, ReplaceAndArchiveFindTheFirstWithTheId)
{
    Account a = test::wallet(QStringLiteral("A"), AccountType::Checking);
    Account b = test::wallet(QStringLiteral("B"), AccountType::Savings);
    // The twin copies b's id, so two entries share it.
    Account twin = b;
    twin.name = QStringLiteral("B twin");
    QList<Account> list = {a, b, twin};

    Account edited = b;
    edited.name = QStringLiteral("B edited");
    edited.openingBalance = -5;
    // Replace and archive act only on the first entry with the id, leave the twin untouched, and
    // report false without changing the list for an unknown id.
    EXPECT_TRUE(WalletRecords::replace(list, edited));
    EXPECT_EQ(list.at(1), edited);
    EXPECT_EQ(list.at(2).name, QStringLiteral("B twin"));

    EXPECT_TRUE(WalletRecords::archive(list, b.id));
    EXPECT_TRUE(list.at(1).archived);
    EXPECT_EQ(list.at(1).name, QStringLiteral("B edited")); // nothing else changes
    EXPECT_FALSE(list.at(2).archived);

    const QList<Account> before = list;
    Account stranger = test::wallet(QStringLiteral("X"), AccountType::Cash);
    EXPECT_FALSE(WalletRecords::replace(list, stranger));
    EXPECT_FALSE(WalletRecords::archive(list, stranger.id));
    EXPECT_EQ(list, before);
}
