#pragma once

#include "ChildByName.h"
#include "EventLoop.h"
#include "KitShown.h"
#include "TempStore.h"

#include "core/model/AppData.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimeZone>

namespace kv::test {

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

inline DebtPayment payment(double amount, const QDateTime& date = utc(2026, 3, 1), const QString& note = {})
{
    DebtPayment p;
    p.amount = amount;
    p.date = date;
    p.note = note;
    return p;
}

inline Debt debt(const QString& title, DebtKind kind, double principal, const QList<double>& payments = {},
                 bool settled = false)
{
    Debt d;
    d.title = title;
    d.counterparty = QStringLiteral("Bank");
    d.kind = kind;
    d.principal = principal;
    d.currency = QStringLiteral("USD");
    d.settled = settled;
    for (double amount : payments)
        d.payments.append(payment(amount));
    return d;
}

// The cards a column of the debts page shows ("iOweColumn", "owedToMeColumn"), top to bottom.
inline QList<DebtCard*> columnCards(const QObject& page, const QString& column)
{
    return children<DebtCard>(child<DebtColumn>(page, column), QStringLiteral("debtCard"));
}

// What a shown label of `parent` says; empty while the label is hidden.
inline QString shownText(const QObject& parent, const char* name)
{
    const QLabel* label = child<QLabel>(parent, name);
    return label->isHidden() ? QString() : label->text();
}

// The number a debt column's heading shows; empty while the column has no cards.
inline QString columnCount(const QObject& page, const char* column)
{
    return shownText(*child<DebtColumn>(page, column), "columnCount");
}

// Whether a debt column shows its empty text instead of cards.
inline bool columnShowsEmpty(const QObject& page, const char* column)
{
    return !child<QLabel>(child<DebtColumn>(page, column), "columnEmpty")->isHidden();
}

// Whether the net position card is told in green (zero or above) rather than red.
inline bool netIsPositive(const QObject& page)
{
    return tileTint(child<StatCard>(page, "netPosition")) == Theme::green();
}

} // namespace kv::test
