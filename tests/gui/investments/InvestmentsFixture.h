#pragma once

#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/investments/HoldingCard.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace kv::test {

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
    QLocale old = QLocale();
    ScopedClock clock{at(2026, 3, 20)};
    PinnedWorld() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~PinnedWorld() { QLocale::setDefault(old); }
};

// Replaces a field's text with `text` typed key by key, as a user would, then leaves the field.
inline void typeInto(QAbstractSpinBox* field, const QString& text)
{
    QLineEdit* edit = test::child<QLineEdit>(field, "qt_spinbox_lineedit");
    field->setFocus();
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &del);
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &key);
    }
    // Leaving the field settles what it holds (text it could not read goes back to the value).
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

} // namespace kv::test
