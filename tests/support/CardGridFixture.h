#pragma once

#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "ScopedZone.h"
#include "TempStore.h"
#include "Typing.h"

#include "core/model/Clock.h"
#include "gui/investments/HoldingCard.h"
#include "gui/wallets/WalletCard.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

// What the suites of the card-grid pages (Accounts and Investments) share: the cards as the grid
// shows them, dates and movements of money, a pinned world and typing into a number field.
namespace kv::test {

// The wallet cards the accounts page shows, in the grid's order.
inline QList<WalletCard*> walletCards(const QObject& page)
{
    return children<WalletCard>(page, QStringLiteral("walletCard"));
}

// The holding cards the investments page shows, in the grid's order.
inline QList<HoldingCard*> holdingCards(const QObject& page)
{
    return children<HoldingCard>(page, QStringLiteral("holdingCard"));
}

inline QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

inline Transaction moved(TxType type, double amount, const Account& from, const std::optional<QUuid>& to = {},
                         const QDateTime& date = at(2026, 3, 2))
{
    Transaction t;
    t.type = type;
    t.amount = amount;
    t.date = date;
    t.currency = from.currency;
    t.accountID = from.id;
    t.transferAccountID = to;
    return t;
}

// Money texts in these suites are written for US English; the clock is pinned to March 2026.
struct PinnedWorld
{
    ScopedLocale usEnglish;
    ScopedClock clock{at(2026, 3, 20)};
};

} // namespace kv::test
