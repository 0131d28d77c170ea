#pragma once

namespace kv::a11y {

// The reading of an item of a menu or of the menu bar, registered with the kit's readers.
//
// It reads as Qt's own menu item does; only its press differs. Qt's press triggers the item and
// leaves its menu open, where a click closes the menu first, and it runs the item inside the screen
// reader's call, so an item that opens a dialog keeps the call waiting. Here a press closes the
// open menus as a click does and runs the item once the call has returned.
void registerMenuItemReader();

} // namespace kv::a11y
