#pragma once

// A user's hands for the stall benchmark: clicks, keys and menu picks delivered to the widgets as
// the window delivers them, and waits that run the application's event loop (never a sleep on the
// GUI thread, which the meters would count).

#include "core/model/Section.h"

#include <QPoint>
#include <Qt>

#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

namespace kv::bench::input {

// Runs the event loop until `done` holds (looked at every two milliseconds) or `limitMs` passed;
// says whether it held.
bool waitFor(const std::function<bool()>& done, int limitMs = 180000);
// Runs the event loop for `ms`.
void runFor(int ms);

// A left click at `pos` of `widget` (its middle by default).
void click(QWidget* widget, QPoint pos = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClick(QWidget* widget, QPoint pos);
// A key pressed and released where the keyboard is (`target` when given).
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr);
// Text typed into `field` one key at a time.
void type(QWidget* field, const QString& text);

// A click on the row `row` of a list (scrolled to first, as a user's wheel would).
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClickRow(QAbstractItemView* view, int row);
// A click on `section` in the window's sidebar.
void chooseSection(QWidget* window, Section section);

// Runs `open`, which opens a menu and may only return once it is closed, and `act` on the menu as
// soon as it shows; says whether `act` ran.
bool withMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& act);
// A click on the item `name` (its objectName) of the open `menu`; false when there is none.
bool clickItem(QMenu* menu, const QString& name);
// The window's menu `title` opened from the menu bar by a click, and its item `name` clicked;
// `beforeItem` runs just before that click.
bool chooseFromMenuBar(QWidget* window, const QString& title, const QString& name,
                       const std::function<void()>& beforeItem = {});

} // namespace kv::bench::input
