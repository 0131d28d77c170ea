#pragma once

#include <optional>

class QAccessibleInterface;
class QObject;

namespace kv::a11y {

// Where the kit reads a widget (the application, a menu's action) to a screen reader in a way of its
// own, a reading answers for it. Each reading registers its answer here, with its rank, from the file
// that writes it; the kit's one interface factory (Accessibility.cpp) asks the answers in rank order
// and takes the first, and names none of them. An answer returns null for an object that is not its
// own, and leaves it to the next.
enum class ReaderRank
{
    Application,  // the application, with its open menus
    MenuItem,     // a menu's items, by their actions
    Notification, // a message read as a notification
    MenuButton,   // a button that opens a menu
    Click,        // a control whose press is a click
    Days,         // a calendar's grid of days
    Rows,         // a list whose rows are read
    FieldPart,    // a field's clear button
    Viewport,     // a scroll area's viewport, a dialog's row of buttons, a part lending its focus
    Decoration,   // a symbol that decorates
    Whole,        // a caption and its figure read as one label
    PaintedParts, // a card that paints parts of itself
    Role,         // a painted widget given its role
    Frame,        // a scroll area, a stack of panes
};

using ReaderAnswer = QAccessibleInterface* (*)(QObject* object);

void registerReader(ReaderRank rank, ReaderAnswer answer);

// The first answer for `object`, in rank order; null leaves it to Qt.
QAccessibleInterface* readerAnswer(QObject* object);

// The rank of the reader that answers with readings of `reading`'s kind (each kind belongs to one
// reader), none for Qt's own. Told from what was made, so asking makes no reading: one made only to
// compare would have to be let go through the registry, which then forgets the widget's own.
std::optional<ReaderRank> answeringRank(const QAccessibleInterface* reading);

// Registers the kit's readings, once per process. A static library keeps of its files only those
// something names: the readings are named here, once each, and the factory names none of them.
void registerKitReaders();

} // namespace kv::a11y
