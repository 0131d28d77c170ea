#pragma once

class QAccessibleInterface;
class QAction;

namespace kv::a11y {

// For the kit's interface factory: the reading of an item of a menu or of the menu bar, else null.
//
// It reads as Qt's own menu item does; only its press differs. Qt's press triggers the item and
// leaves its menu open, where a click closes the menu first, and it runs the item inside the screen
// reader's call, so an item that opens a dialog keeps the call waiting. Here a press closes the
// open menus as a click does and runs the item once the call has returned.
QAccessibleInterface* menuItemInterface(QAction* action);

} // namespace kv::a11y
