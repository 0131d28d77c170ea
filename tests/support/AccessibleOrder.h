#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QWidget>

namespace kv::test {

// The children of `host` of type T in the order a screen reader lists them (the order the bus hands
// them on in): the host's accessible children, one after another.
template <typename T>
QList<T*> readingOrder(QWidget* host)
{
    QList<T*> read;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(host);
    if (!face)
        return read;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (auto* found = child ? qobject_cast<T*>(child->object()) : nullptr; found && !found->isHidden())
            read << found;
    }
    return read;
}

} // namespace kv::test
