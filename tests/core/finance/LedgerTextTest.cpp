#include "core/finance/LedgerText.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

using namespace kv;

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

TEST(LedgerTextTest, SignedMoneyUsesPlusOrTheMinusSign)
{
    EXPECT_EQ(ledger::signedMoney(17.5, QStringLiteral("$")), QStringLiteral("+$17.50"));
    EXPECT_EQ(ledger::signedMoney(0, QStringLiteral("$")), QStringLiteral("+$0.00"));
    EXPECT_EQ(ledger::signedMoney(-1234.5, QStringLiteral("$")), QString(QChar(0x2212)) + QStringLiteral("$1,234.50"));
}
