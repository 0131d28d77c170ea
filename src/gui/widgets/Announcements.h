#pragma once

#include <QString>

class QAccessibleInterface;
class QLabel;
class QWidget;

namespace kv::a11y {

// Messages that come and go (an error line, the undo banner, "Added", a status or count shown in
// place, the end of a busy state) are read out by a screen reader without the focus moving to them.
//
// Qt 6.4 has no announcement event (that comes with 6.8), its Linux bridge drops QAccessible::Alert,
// sends name and description changes without their text, and has no live-region attributes; Orca
// reads a name change only on the focused control. What Orca does read out, wherever the focus is,
// is a notification that shows: "notification", then the labels inside it (and it keeps them in its
// list of notifications). So a message is presented as a notification, and each new message makes
// it show: Qt's own showing event where it appears, one of ours where it is already on screen.
//
// A notification has no name of its own: Orca leaves out a label whose text is its container's
// name. A label presented as a notification reads its text through a label part of its own.

// The role alone, from the message's constructor, so it is read as one before it first shows.
void presentAsNotification(QWidget* message);

// A message that refuses what the user typed (an error line) is told once the keyboard's move of
// the same turn has been told: leaving a field by Tab refuses what it holds and takes the keyboard
// to the next field, whose reading, told after the refusal, cut it short. The message still shows
// at once; a screen reader hears it after the field it came to. Call it with presentAsNotification.
void tellAfterTheKeyboard(QWidget* message);
bool isToldAfterTheKeyboard(const QWidget* message);

// Shows `message` (a label, or a widget holding labels) and has it read out: at once where it is on
// screen already (new text in a shown error line, the same "Added" again), else as it appears, now
// or when its window does. Call it after setting the text, in place of show().
void announce(QWidget* message);

// A status line: shows `text` on `line`, hidden while empty, and reads out a text other than the one
// it showed (a sync status, an export's message, a count of what was imported).
void showStatus(QLabel* line, const QString& text);

// Has `words`, which nothing on screen says, read out in `near`'s window: a notification of its
// own, kept off the window's visible area, that goes away at the next key or mouse press.
void announce(QWidget* near, const QString& words);

// The end of a busy state the user saw (`indicator` showed): "Done", at the end of the event
// loop's turn, unless a message of its own said how it ended (an error line, a count, the undo
// banner) or a dialog or alert took over the window meanwhile, which the reader reads anyway.
void announceBusyEnd(QWidget* indicator);

// Whether `widget` is read as a notification (presentAsNotification).
bool isPresentedAsNotification(const QWidget* widget);

// The reading of a widget presented as a notification, registered with the kit's readers.
void registerNotificationReader();

} // namespace kv::a11y
