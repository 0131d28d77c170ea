#pragma once

class QAbstractItemView;

namespace kv::a11y {

// What a screen reader hears as the keyboard moves, for every field and picker of the program,
// however a screen made it. Installed once per process by install().
//
// A text field is read as it arrives, wherever it is. Orca takes a caret move in a focused field as
// the keyboard's arrival, sets it quietly and drops the focus event that follows as old news: the
// user hears nothing but the key. Qt tells the focus only after the field's own focus-in work, and
// Tab selects the field's text there, which reported the cursor of a field that had never reported
// it. So every field reports its cursor as it is shown, away from the keyboard; a kit field puts
// its cursor at its end after the arrival (TextFields).
//
// A combo box whose choice changes by a key (the arrows, Home, End, a letter) or the wheel while
// its list is closed says its new choice at once. Qt reports it as a name change, which Orca
// ignores for a combo box, and a selection change Orca cannot follow through Qt 6.4's bridge; the
// new value was heard only after leaving the box and coming back.
//
// A list whose rows a screen reader reads (exposeRows) tells its current row as the keyboard comes
// back to it (a sheet or a menu closed over it, Tab, the window activated): Qt tells only the list
// then, and the reader said the list's name and not the row the keys act on.
void watchKeyboard();
void tellCurrentRowOnArrival(QAbstractItemView* view);

} // namespace kv::a11y
