#pragma once

class QLayout;
class QWidget;

namespace kv {

// Takes a card or row that a rebuild drops out of sight and out of `layout` (its parent's layout
// when none is given) at once, and destroys it only once the event loop is back. The rebuild may
// run inside a handler of the widget itself or of a child: a menu's action whose store change
// redraws the page, a button that deletes its own row. Deleting it there would pull the widget
// from under that handler.
void retireLater(QWidget* widget, QLayout* layout = nullptr);

} // namespace kv
