/*
 * Builds finance test values in short form: UTC instants from local wall-clock fields, and
 * transactions, wishlist items and accounts with default categories ("Other", or "Salary" for
 * income) and currency "USD". expense, expenseAt and income all go through tx, so a field set
 * there reaches all three. A PrintTo overload makes test failure messages show a QString as quoted
 * text.
 */
#pragma once

#include "ScopedZone.h"

#include "core/model/AppData.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <ostream>

// Declared inside Qt's namespace so that argument-dependent lookup finds this PrintTo for QString
// values.
QT_BEGIN_NAMESPACE
// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kv::test {

// Local wall-clock instant (the suite runs with TZ=UTC unless a test switches zones).
inline QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    // The fields are read in the zone current at the call and then converted to UTC. Under TZ=UTC,
    // the default noon stays 12:00 UTC; under a zone one hour ahead, the same fields give 11:00
    // UTC.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime).toUTC();
}

inline Transaction tx(TxType type, double amount, const QDateTime& date,
                      const QString& category = QStringLiteral("Other"),
                      const QString& currency = QStringLiteral("USD"))
{
    Transaction t;
    t.type = type;
    t.amount = amount;
    t.date = date;
    t.category = category;
    t.currency = currency;
    return t;
}

inline Transaction expense(double amount, const QDateTime& date, const QString& category = QStringLiteral("Other"),
                           const QString& currency = QStringLiteral("USD"))
{
    return tx(TxType::Expense, amount, date, category, currency);
}

// An expense paid to `payee`.
inline Transaction expenseAt(const QString& payee, double amount, const QDateTime& date,
                             const QString& category = QStringLiteral("Other"))
{
    // No currency is passed on here, so an expenseAt transaction always carries expense's default
    // of "USD".
    Transaction t = expense(amount, date, category);
    t.payee = payee;
    return t;
}

inline Transaction income(double amount, const QDateTime& date, const QString& category = QStringLiteral("Salary"),
                          const QString& currency = QStringLiteral("USD"))
{
    return tx(TxType::Income, amount, date, category, currency);
}

// A wish for `name` at `price`.
inline WishlistItem wishFor(const QString& name, double price, const QString& currency = QStringLiteral("USD"))
{
    WishlistItem w;
    w.name = name;
    w.price = price;
    w.currency = currency;
    return w;
}

inline Account wallet(const QString& name, AccountType type, double opening = 0,
                      const QString& currency = QStringLiteral("USD"))
{
    Account a;
    a.name = name;
    a.type = type;
    a.openingBalance = opening;
    a.currency = currency;
    return a;
}

} // namespace kv::test
