/*
 * Checks the plain-text financial summary that Snapshot::financialContext builds from an AppData
 * and a reference instant. Each test holds a test::ScopedLocale for its whole scope, then compares
 * the full text, a fixture file, or chosen lines and substrings. The cases cover an empty
 * document, a household with every section filled, a base currency outside the currency catalogue,
 * the caps on listed categories, wishes and transactions, and a document holding only archived
 * wallets and settled debts.
 */
#include "FinanceTestUtil.h"

#include "core/finance/Snapshot.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fixed reference instant in December 2026; the six-month history in the expected texts runs from
// July to December, ending with this instant's month.
const QDateTime kNow = test::local(2026, 12, 14, 10);

TEST(Snapshot, EmptyDocument)
{
    test::ScopedLocale us;
    // With no data, the header, month figures, six empty history rows and the category and
    // transaction headings are still printed, while wallet and debt sections are absent; history
    // amounts are plain numbers, unlike the formatted totals above them.
    const QString expected = QStringLiteral("FINANCIAL SNAPSHOT (as of 2026-12-14)\n"
                                            "All aggregate amounts are converted to the base currency: USD ($).\n"
                                            "This month: income $0.00, expenses $0.00, net $0.00\n"
                                            "6-month averages: income $0.00/mo, expenses $0.00/mo\n"
                                            "\n"
                                            "Monthly history (last 6):\n"
                                            "- Jul 2026: in 0, out 0\n"
                                            "- Aug 2026: in 0, out 0\n"
                                            "- Sep 2026: in 0, out 0\n"
                                            "- Oct 2026: in 0, out 0\n"
                                            "- Nov 2026: in 0, out 0\n"
                                            "- Dec 2026: in 0, out 0\n"
                                            "\n"
                                            "This month's spend by category:\n"
                                            "\n"
                                            "Most recent 25 transactions (original currency; base value in parens):\n");
    EXPECT_EQ(Snapshot::financialContext(AppData(), kNow), expected);
}

// A household with every section present, including the edge cases of each.
AppData realistic()
{
    AppData data;
    // GHS and EUR have rates here, while XAF, used by a transaction below, has none, so both paths
    // are exercised.
    data.fxRates = {{QStringLiteral("USD"), 1.0}, {QStringLiteral("EUR"), 1.1}, {QStringLiteral("GHS"), 0.08}};

    Account checking = test::wallet(QStringLiteral("Checking"), AccountType::Checking, 2500);
    Account momo = test::wallet(QStringLiteral("MoMo"), AccountType::MobileMoney, 1000, QStringLiteral("GHS"));
    // A card with a negative opening balance and an archived savings wallet cover the owed and
    // archived edge cases.
    Account card = test::wallet(QStringLiteral("Visa"), AccountType::CreditCard, -420.5);
    Account old = test::wallet(QStringLiteral("Old savings"), AccountType::Savings, 99);
    old.archived = true;
    data.accounts = {checking, momo, card, old};

    Holding btc;
    btc.name = QStringLiteral("Bitcoin");
    btc.kind = HoldingKind::Crypto;
    btc.quantity = 0.05;
    btc.currentPrice = 40000;
    data.holdings = {btc};

    Debt car;
    car.title = QStringLiteral("Car loan");
    car.counterparty = QStringLiteral("Bank");
    car.principal = 12000;
    // The car loan has one partial payment and a due date after kNow; the EUR debt owed to me has
    // no title, only a counterparty; the settled debt stays in the list.
    car.payments = {DebtPayment{QUuid::createUuid(), test::local(2026, 11, 1), 1500, {}}};
    car.dueDate = test::local(2027, 1, 5);
    Debt friendDebt;
    friendDebt.kind = DebtKind::OwedToMe;
    friendDebt.counterparty = QStringLiteral("Kwame");
    friendDebt.principal = 100;
    friendDebt.currency = QStringLiteral("EUR");
    Debt settled;
    settled.title = QStringLiteral("Old phone");
    settled.principal = 300;
    settled.settled = true;
    data.debts = {car, friendDebt, settled};

    Budget food;
    food.category = QStringLiteral("Groceries");
    food.monthlyLimit = 400;
    Budget dining;
    dining.category = QStringLiteral("Dining");
    dining.subcategory = QStringLiteral("Coffee");
    dining.monthlyLimit = 49.5;
    dining.rollover = true;
    data.budgets = {food, dining};

    WishlistItem laptop;
    laptop.name = QStringLiteral("Laptop");
    laptop.price = 1899.99;
    laptop.saved = 250.5;
    laptop.priority = WishPriority::High;
    laptop.targetDate = test::local(2027, 3, 1);
    WishlistItem shoes;
    shoes.name = QStringLiteral("Shoes");
    shoes.price = 120;
    shoes.currency = QStringLiteral("EUR");
    // Boots starts as a copy of shoes, so it needs its own id and name to be a separate wish; the
    // three wishes also differ in priority, currency and target date.
    WishlistItem boots = shoes;
    boots.id = QUuid::createUuid();
    boots.name = QStringLiteral("Boots");
    boots.priority = WishPriority::Dream;
    data.wishlist = {shoes, laptop, boots};

    SavingsGoal fund;
    fund.target = 5000;
    fund.saved = 1200.4;
    data.goals = {fund};

    RecurringRule rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 950;
    rent.category = QStringLiteral("Rent");
    rent.nextDate = test::local(2027, 1, 1, 9);
    RecurringRule salary;
    salary.name = QStringLiteral("Salary");
    salary.amount = 1600;
    salary.type = TxType::Income;
    salary.category = QStringLiteral("Salary");
    salary.frequency = RecurFrequency::Biweekly;
    salary.nextDate = test::local(2026, 12, 19, 9);
    // The paused rule copies rent with a fresh id and is disabled, giving one enabled and one
    // disabled rule of the same amount and date.
    RecurringRule paused = rent;
    paused.id = QUuid::createUuid();
    paused.name = QStringLiteral("Paused");
    paused.enabled = false;
    data.recurring = {rent, paused, salary};

    // Appends a transaction with the given payee; currency defaults to USD and the wallet to none.
    auto add = [&](TxType type, double amount, const QDateTime& when, const QString& category, const QString& payee,
                   const QString& currency = QStringLiteral("USD"), const std::optional<QUuid>& wallet = std::nullopt) {
        Transaction t = test::tx(type, amount, when, category, currency);
        t.payee = payee;
        t.accountID = wallet;
        data.transactions.append(t);
    };
    add(TxType::Expense, 64.2, test::local(2026, 12, 13, 18), QStringLiteral("Groceries"),
        QStringLiteral("Whole Foods"), QStringLiteral("USD"), checking.id);
    add(TxType::Expense, 4.5, test::local(2026, 12, 12, 8), QStringLiteral("Dining"), QStringLiteral("Cafe"),
        QStringLiteral("EUR"), card.id);
    add(TxType::Income, 1600, test::local(2026, 12, 5, 9), QStringLiteral("Salary"), QStringLiteral("Acme"),
        QStringLiteral("USD"), checking.id);
    add(TxType::Transfer, 200, test::local(2026, 12, 4, 9), QStringLiteral("Other"), QStringLiteral("Top up"),
        QStringLiteral("USD"), checking.id);
    // Turns the top-up into a transfer from the checking wallet to the mobile-money wallet.
    data.transactions.last().transferAccountID = momo.id;
    add(TxType::Expense, 500, test::local(2026, 12, 3, 9), QStringLiteral("Shopping"), QString(), QStringLiteral("GHS"),
        momo.id);
    // The GHS shopping expense has no payee and is split 300 and 200 across Groceries and Gifts,
    // which sums to its amount of 500.
    data.transactions.last().splits = {Split{QUuid::createUuid(), QStringLiteral("Groceries"), {}, 300},
                                       Split{QUuid::createUuid(), QStringLiteral("Gifts"), {}, 200}};
    add(TxType::Expense, 1180, test::local(2026, 11, 28, 9), QStringLiteral("Rent"), QStringLiteral("Landlord"));
    add(TxType::Income, 1450.75, test::local(2026, 11, 5, 9), QStringLiteral("Salary"), QStringLiteral("Acme"));
    // Three decimals in XAF, which has no rate, on the last evening of September, still inside the
    // six listed months.
    add(TxType::Expense, 12.345, test::local(2026, 9, 30, 23), QStringLiteral("Dining"), QStringLiteral("Late snack"),
        QStringLiteral("XAF"));
    return data;
}

TEST(Snapshot, RealisticDocument)
{
    test::ScopedLocale us;
    const QString actual = Snapshot::financialContext(realistic(), kNow);
    // The whole expected text lives in a fixture file; the failure message prints the actual text
    // so a difference can be read directly.
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/finance/snapshot_realistic.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString expected = QString::fromUtf8(file.readAll());
    EXPECT_EQ(actual, expected) << actual.toStdString();
}

// For a code the catalogue does not know, the expected text shows the code and a space in place of
// a symbol, and a negative net keeps its minus after that prefix.
TEST(Snapshot, BaseCurrencyOutsideTheCatalogueAndNegativeNet)
{
    test::ScopedLocale us;
    AppData data;
    data.settings.baseCurrency = QStringLiteral("XOF");
    data.transactions = {test::expense(12.5, kNow, QStringLiteral("Other"), QStringLiteral("XOF"))};
    const QStringList lines = Snapshot::financialContext(data, kNow).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(1), QStringLiteral("All aggregate amounts are converted to the base currency: XOF (XOF )."));
    EXPECT_EQ(lines.at(2), QStringLiteral("This month: income XOF 0.00, expenses XOF 12.50, net XOF -12.50"));
}

TEST(Snapshot, CapsOnCategoriesWishesAndTransactions)
{
    test::ScopedLocale us;
    AppData data;
    // Sixteen expenses of 100 to 115 in categories C0 to C15, each one second older than the last,
    // all in kNow's month.
    for (int i = 0; i < 16; ++i)
        data.transactions << test::expense(100 + i, kNow.addSecs(-i), QStringLiteral("C%1").arg(i));
    // Fourteen incomes a day earlier raise the total to thirty transactions, more than the
    // twenty-five listed.
    for (int i = 0; i < 14; ++i)
        data.transactions << test::income(1, kNow.addDays(-1));
    for (int i = 0; i < 13; ++i) {
        WishlistItem w;
        w.name = QStringLiteral("W%1").arg(i);
        w.price = 10 + i;
        data.wishlist << w;
    }
    const QString text = Snapshot::financialContext(data, kNow);
    EXPECT_TRUE(text.contains(QStringLiteral("- C1: 101.00\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("- C0: 100.00\n"))); // the smallest of sixteen
    // The cheapest wish W0 is left out while W1 is kept; every wish has the default Medium
    // priority.
    EXPECT_TRUE(text.contains(QStringLiteral("- W1 [Medium]: price 11, saved 0\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("- W0 [")));
    const qsizetype txStart = text.indexOf(QStringLiteral("Most recent 25"));
    // Twenty-six newlines from the heading on mean the heading line plus twenty-five transaction
    // lines, with nothing after the list.
    EXPECT_EQ(text.mid(txStart).count(QLatin1Char('\n')), 26);
}

TEST(Snapshot, OnlyArchivedWalletsAndSettledDebts)
{
    test::ScopedLocale us;
    AppData data;
    Account a = test::wallet(QStringLiteral("Old"), AccountType::Cash, 5);
    a.archived = true;
    data.accounts = {a};
    Debt d;
    d.settled = true;
    d.principal = 10;
    data.debts = {d};
    const QString text = Snapshot::financialContext(data, kNow);
    // With no active wallet the net-worth and account sections disappear, yet the debt heading
    // remains with zero totals and no rows, directly followed by the monthly history.
    EXPECT_FALSE(text.contains(QStringLiteral("Net worth")));
    EXPECT_FALSE(text.contains(QStringLiteral("Accounts:")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nDebts \u2014 I owe total $0.00, owed to me $0.00:\n\nMonthly history")));
}

} // namespace
