#pragma once

#include "core/model/AppData.h"

#include <QDateTime>

namespace kv::test {

inline const QDateTime kReadingNow(QDate(2026, 5, 12), QTime(10, 0), Qt::UTC);

// A month of a household's money: two of every card and row in each place a page keeps them (both
// columns of debts, the wallets' and the holdings' grids), so every page shows its tiles, charts,
// cards and rows, and Tab has a card after a card to go to.
inline void household(AppData& d)
{
    for (const QString& name : {QStringLiteral("Everyday"), QStringLiteral("Savings")}) {
        Account a;
        a.name = name;
        a.openingBalance = 1200;
        d.accounts << a;
    }
    for (int i = 0; i < 8; ++i) {
        Transaction t;
        t.date = kReadingNow.addDays(-9LL * i);
        t.payee = QStringLiteral("Market %1").arg(i);
        t.category = i % 2 ? QStringLiteral("Groceries") : QStringLiteral("Salary");
        t.type = i % 2 ? TxType::Expense : TxType::Income;
        t.amount = 40 + 10 * i;
        t.accountID = d.accounts.first().id;
        d.transactions << t;
    }
    for (const QString& category : {QStringLiteral("Groceries"), QStringLiteral("Dining")}) {
        Budget b;
        b.category = category;
        b.monthlyLimit = 300;
        d.budgets << b;
    }
    for (int i = 0; i < 2; ++i) {
        RecurringRule r;
        r.name = QStringLiteral("Rent %1").arg(i + 1);
        r.amount = 800;
        d.recurring << r;
        SavingsGoal g;
        g.name = QStringLiteral("Holiday %1").arg(i + 1);
        g.target = 2000;
        d.goals << g;
        WishlistItem w;
        w.name = QStringLiteral("Bike %1").arg(i + 1);
        w.price = 400;
        d.wishlist << w;
        Holding h;
        h.name = QStringLiteral("Index fund %1").arg(i + 1);
        h.symbol = QStringLiteral("IDX%1").arg(i + 1);
        h.quantity = 3;
        h.currentPrice = 100;
        d.holdings << h;
        Contact c;
        c.name = QStringLiteral("Ama Mensah %1").arg(i + 1);
        d.contacts << c;
    }
    for (const auto& [title, kind] : {std::pair{QStringLiteral("Car loan"), DebtKind::IOwe},
                                      std::pair{QStringLiteral("Phone plan"), DebtKind::IOwe},
                                      std::pair{QStringLiteral("Lent to Kofi"), DebtKind::OwedToMe},
                                      std::pair{QStringLiteral("Lent to Esi"), DebtKind::OwedToMe}}) {
        Debt debt;
        debt.title = title;
        debt.kind = kind;
        debt.principal = 900;
        d.debts << debt;
    }
}

} // namespace kv::test
