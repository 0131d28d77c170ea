/*
 * Tests the ledger text helpers. relativeDay labels a date against a given today in a given
 * locale. signedMoney puts a plus or the minus character before a formatted amount. amountSign and
 * signedAmount choose that sign from a transaction type and a TransferSign setting, and
 * signedAmount also formats the amount in the transaction's currency.
 */
#include "FinanceTestUtil.h"

#include "core/finance/LedgerText.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include <gtest/gtest.h>

using namespace kv;

// Zero and one day back give "Today" and "Yesterday". Other dates in the same year give the long
// weekday with month and day, and an earlier year gives the short weekday with the year. German
// uses its own names but the same month-then-day order.
TEST(LedgerTextTest, DayLabelsAreRelativeThenWeekdayForms)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate today(2026, 3, 5);
    EXPECT_EQ(ledger::relativeDay(today, today, english), QStringLiteral("Today"));
    EXPECT_EQ(ledger::relativeDay(today.addDays(-1), today, english), QStringLiteral("Yesterday"));
    EXPECT_EQ(ledger::relativeDay(QDate(2026, 3, 2), today, english), QStringLiteral("Monday, Mar 2"));
    EXPECT_EQ(ledger::relativeDay(QDate(2025, 3, 3), today, english), QStringLiteral("Mon, Mar 3, 2025"));
    // No word for tomorrow.
    EXPECT_EQ(ledger::relativeDay(today.addDays(1), today, english), QStringLiteral("Friday, Mar 6"));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ledger::relativeDay(QDate(2026, 3, 2), today, german), QStringLiteral("Montag, März 2"));
}

// Zero takes a plus. A negative value takes the minus character 0x2212 before the symbol and the
// grouped digits of its magnitude.
TEST(LedgerTextTest, SignedMoneyUsesPlusOrTheMinusSign)
{
    EXPECT_EQ(ledger::signedMoney(17.5, QStringLiteral("$")), QStringLiteral("+$17.50"));
    EXPECT_EQ(ledger::signedMoney(0, QStringLiteral("$")), QStringLiteral("+$0.00"));
    EXPECT_EQ(ledger::signedMoney(-1234.5, QStringLiteral("$")), QString(QChar(0x2212)) + QStringLiteral("$1,234.50"));
}

TEST(LedgerTextTest, SignedAmountSaysWhichWayTheMoneyWent)
{
    test::ScopedLocale us;
    const QString minus(QChar(0x2212));
    struct Case
    {
        TxType type;
        double amount;
        QString currency;
        ledger::TransferSign transfer;
        QString sign;
        QString text;
    };
    // Expense always takes minus and income always takes plus, whatever the TransferSign. Only a
    // transfer changes: Plus gives "+" and Bare gives no sign at all. The EUR case expects the
    // code to appear as its symbol.
    const QList<Case> cases{
        {TxType::Expense, 12.5, QStringLiteral("USD"), ledger::TransferSign::Plus, minus,
         minus + QStringLiteral("$12.50")},
        {TxType::Expense, 12.5, QStringLiteral("USD"), ledger::TransferSign::Bare, minus,
         minus + QStringLiteral("$12.50")},
        {TxType::Income, 1234.5, QStringLiteral("USD"), ledger::TransferSign::Plus, QStringLiteral("+"),
         QStringLiteral("+$1,234.50")},
        {TxType::Income, 0, QStringLiteral("USD"), ledger::TransferSign::Bare, QStringLiteral("+"),
         QStringLiteral("+$0.00")},
        {TxType::Transfer, 40, QStringLiteral("USD"), ledger::TransferSign::Plus, QStringLiteral("+"),
         QStringLiteral("+$40.00")},
        {TxType::Transfer, 40, QStringLiteral("USD"), ledger::TransferSign::Bare, QString(), QStringLiteral("$40.00")},
        {TxType::Expense, 7, QStringLiteral("EUR"), ledger::TransferSign::Plus, minus,
         minus + QStringLiteral("\u20AC7.00")},
    };
    for (const Case& c : cases) {
        Transaction tx;
        tx.type = c.type;
        tx.amount = c.amount;
        tx.currency = c.currency;
        EXPECT_EQ(ledger::amountSign(c.type, c.transfer), c.sign) << int(c.type);
        EXPECT_EQ(ledger::signedAmount(tx, c.transfer), c.text) << int(c.type) << " " << c.text.toStdString();
    }
    // Without a word on transfers, a transfer reads as money in.
    EXPECT_EQ(ledger::amountSign(TxType::Transfer), QStringLiteral("+"));
}
