#pragma once

#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QAbstractScrollArea;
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

// A chart view is read as a chart, by the name and description its owner gives it, and is at most
// one Tab stop: the graphics view's viewport takes focus of its own, an unnamed stop otherwise.
void presentChart(QAbstractScrollArea* view);

// Makes a screen reader's press on `widget`, and its toggle on a checkable button, do exactly what
// a left click does: a button's click(), any other widget a left press and release at its centre.
// Qt's own toggle action only flips a button's check state and emits no clicked(), so an owner
// that acts on clicks never hears of it. The widget presents itself as `role`; call it from the
// constructor, before anything can ask. stopActingAsClick takes the actions away again.
void actAsClick(QWidget* widget, QAccessible::Role role);
void stopActingAsClick(QWidget* widget);

} // namespace kv::a11y
