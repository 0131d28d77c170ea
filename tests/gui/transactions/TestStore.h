/*
 * Shared helpers for the transaction GUI tests: a UTC date builder, a minimal transaction factory,
 * and senders of synthetic key presses that drive widgets the way typing does.
 */
#pragma once

#include "TempStore.h"

#include "core/model/Transaction.h"

#include <QTimeZone>

namespace kv::test {

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    // The hour defaults to 12, so callers that pass only a date get noon UTC.
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Fills only payee, amount, type, date, category and currency; the defaults give a USD Groceries
// expense dated 10 March 2026 at noon.
inline Transaction tx(const QString& payee, double amount, TxType type = TxType::Expense,
                      const QDateTime& date = utc(2026, 3, 10), const QString& category = QStringLiteral("Groceries"))
{
    Transaction t;
    t.payee = payee;
    t.amount = amount;
    t.type = type;
    t.date = date;
    t.category = category;
    t.currency = QStringLiteral("USD");
    return t;
}

} // namespace kv::test

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv::test {

// Types text into a line edit one key at a time, as a user would.
inline void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    for (QChar c : text) {
        // Key code 0 with only the character as text, and a press without a release; each
        // character goes to the edit as its own event.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

inline void pressReturn(QWidget* target)
{
    // A Return press without text, sent straight to the target rather than to whatever has focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace kv::test
