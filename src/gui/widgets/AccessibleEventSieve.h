#pragma once

namespace kv::a11y {

// What the program tells the accessibility bus, kept to what a screen reader can use. Installed once
// per process by install().
//
// Qt tells every widget's showing and hiding, and every name, description and value a widget is given
// while it is made, whether or not anything could have read it: choosing a page sent hundreds of
// events for a small document (each label of the page shown, each of the page left hidden, each name
// set as the new page was built). Orca asks the program about each event it gets and, once more than
// fifty wait, drops what it takes for news of no importance, a notification that shows among them;
// the end of a job said right after such a burst was never heard. So:
// - a showing or hiding is told where it happened, at the widget shown or hidden itself, never again
//   for each widget inside it (a reader finds those by walking in from there); a notification's
//   showing, which a reader reads out, is always told;
// - a change to a widget that has never been on screen (a page, card or sheet still being made, a
//   line not shown yet) is not told: nothing can have read it, and a reader reads it as it arrives.
// - a window told active again, with no deactivation between (the main window, each time a menu
//   opens over it or closes), is not told again: Orca took it for a switch of windows and said
//   "Quorb frame." over the menu's item or the row the keyboard came back to;
// - a message told after the keyboard (Announcements.h, tellAfterTheKeyboard) tells its showing at
//   the end of the turn, after the focus the same turn moved.
// A widget on screen once and hidden since (a kept page set aside) still tells its changes, so a
// reader that kept what it read is told what became of it.
void sieveEvents();

} // namespace kv::a11y
