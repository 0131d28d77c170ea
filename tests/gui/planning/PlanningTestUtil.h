#pragma once

#include "ChildByName.h"
#include "TempStore.h"

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>

namespace kv::test {

inline QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

inline Transaction spend(double amount, const QDateTime& date, const QString& category)
{
    Transaction t;
    t.type = TxType::Expense;
    t.amount = amount;
    t.date = date;
    t.category = category;
    t.currency = QStringLiteral("USD");
    return t;
}

inline void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

// Types into a field key by key, as a user does (a spin box through its line edit).
inline void typeText(QWidget* field, const QString& text)
{
    QWidget* target = field;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        target = test::child<QLineEdit>(spin, "qt_spinbox_lineedit");
        static_cast<QLineEdit*>(target)->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->selectAll();
    }
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &down);
    }
}

// Whether a planning page shows its empty hint in place of its rows.
inline bool showsEmptyHint(const QObject& page)
{
    auto* hint = child<QWidget>(page, "emptyHint");
    return qobject_cast<QStackedWidget*>(hint->parentWidget())->currentWidget() == hint;
}

} // namespace kv::test
