#pragma once

class QWidget;

namespace kv {

class AppStore;

// Quitting by the window's File menu, the tray's menu or closing the last window: the program's
// windows go at once and the last save is written on the save thread (QuitSave); the program ends
// once it is written, the window never sitting on screen unanswering meanwhile. Changes the data
// file could not take are kept in a file of their own, and the user is told where (the windows
// come back for it) before the program ends; when they could be kept nowhere, the user is asked
// whether to quit without them (Cancel keeps the program, and them, open). `parent` is the window
// that asked, if any.
void requestQuit(AppStore& store, QWidget* parent);

// The way out on SIGTERM, SIGINT and SIGHUP, where no question can be asked: the windows go, the
// last save is written on the save thread, and what was kept elsewhere is said on standard error.
// Also writes what waits when the event loop ends by another road. Before any dialog, so a signal
// while one is open still ends the program.
void installQuitRoads(AppStore& store);

} // namespace kv
