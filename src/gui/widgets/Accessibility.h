#pragma once

#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace kv::a11y {

// Model data role: the QAccessible::Role one row of a list presents (a list item when unset). Day
// and group headers answer QAccessible::Heading, blank spacer rows QAccessible::Separator.
constexpr int RowRole = Qt::UserRole + 0xA11;

// Installs, once per process, the interfaces through which a screen reader reads the application's
// own painted widgets and lists. Every widget that relies on them calls it from its constructor,
// so it is in place before anything can ask.
void install();

// Makes `view` present each row of its model as one child of a list named `name`: a list item or
// a heading (RowRole), named by the row's AccessibleTextRole (else its DisplayRole) and described
// by its AccessibleDescriptionRole. Pressing a row through the screen reader clicks it, and its
// menu action opens the row's context menu, so both do exactly what the pointer does.
void exposeRows(QAbstractItemView* view, const QString& name);

// Painted widgets present themselves as `role` with the widget's accessible name and description;
// a progress bar also reports its value, 0 to 100, set with setValue.
void setRole(QWidget* widget, QAccessible::Role role);
void setValue(QWidget* widget, double percent);

} // namespace kv::a11y
