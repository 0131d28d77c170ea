#pragma once

class QAccessibleInterface;
class QAbstractItemView;
class QWidget;

namespace kv::a11y {

// Parts of Qt's fields and pickers that Qt reads as showing though nothing draws them, for the
// kit's interface factory.
//
// A combo box's list lives in a popup that is hidden while the box is closed, but Qt reads the
// list's rows as showing wherever the hidden popup was laid out: a closed picker, and every picker
// of a page set aside, listed its entries as on screen, over whatever the window showed there.
// The kit reads that list as it reads its own lists (a11y::exposeRows), whose rows show only while
// the list does and hold the focus only while it has it.
bool isComboList(const QAbstractItemView* view);

// The clear button of a field with one fades out as the field empties and may stay in place,
// drawn at no opacity: it is read as a button only while the field holds text. Registered with the
// kit's readers.
void registerFieldPartReaders();

} // namespace kv::a11y
