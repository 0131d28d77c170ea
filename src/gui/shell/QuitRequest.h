#pragma once

class QWidget;

namespace kv {

class AppStore;

// Quitting from a menu (the window's File menu, the tray's): every change is written first. Changes
// the data file could not take are kept in a file beside it, and the user is told where before the
// program ends; when they could be kept nowhere, the user is asked whether to quit without them
// (Cancel keeps the program, and them, open).
void requestQuit(AppStore& store, QWidget* parent);

} // namespace kv
