#pragma once

#include "ChildByName.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv::test {

// Replaces a field's text with `text` typed key by key, as a user would, then leaves the field.
inline void typeInto(QAbstractSpinBox* field, const QString& text)
{
    QLineEdit* edit = child<QLineEdit>(field, "qt_spinbox_lineedit");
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
