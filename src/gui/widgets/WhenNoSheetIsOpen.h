#pragma once

#include <functional>

class QWidget;

namespace kv {

// The end of a job the user left running (an import's summary, its error) comes up as an alert
// that takes the keyboard. Shown while the user works in a sheet, another dialog, an open menu or
// a window of the program beside `anchor`'s (the Quick Add window), it would take the keys they
// are typing there. So `show` runs at once when none is open, else from the event loop once the
// last of them has closed. It runs once, and never after `anchor` is gone.
void whenNoSheetIsOpen(QWidget* anchor, std::function<void()> show);

} // namespace kv
