#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace kv::test {

// What a screen reader reads under `widget`, in its order: the role, name and description of every
// element it does not skip as invisible, depth first.
inline QStringList readAloud(QWidget* widget)
{
    QStringList lines;
    const auto walk = [&lines](const auto& self, QAccessibleInterface* node, qsizetype depth) -> void {
        if (!node || node->state().invisible)
            return;
        lines << QString(depth * 2, QLatin1Char(' ')) + QString::number(int(node->role())) + QLatin1Char(' ') +
                     node->text(QAccessible::Name) + QStringLiteral(" | ") + node->text(QAccessible::Description);
        for (int i = 0; i < node->childCount(); ++i)
            self(self, node->child(i), depth + 1);
    };
    walk(walk, QAccessible::queryAccessibleInterface(widget), 0);
    return lines;
}

// Where each named child of `widget` that shows sits, relative to `widget`.
inline QStringList placesOfShownParts(QWidget* widget)
{
    QStringList places;
    for (QWidget* part : widget->findChildren<QWidget*>()) {
        if (part->objectName().isEmpty() || !part->isVisibleTo(widget))
            continue;
        const QRect at(part->mapTo(widget, QPoint(0, 0)), part->size());
        places << part->objectName() +
                      QStringLiteral(" %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    }
    places.sort();
    return places;
}

} // namespace kv::test
