#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace kv {

// The editors' one-line free-text fields (names, payees, notes, the texts of settings): every field
// whose text goes into the document is one of these, or a BoundedTextArea where it takes lines.
//
// A field keeps at most plausible::maxTextChars UTF-16 units, the bound the imports, QuorbMCP and the
// data file keep, so a text typed, pasted or set here is never one the data file would refuse or cut
// later. Whatever brings text in (a key, a paste, a drop, an input method, setText) gives way where
// it would pass the bound, cut by plausible::cappedEdit between whole characters; what the field held
// around it stays.
//
// While it is not being edited a field shows its text from the start, as a field filled by the
// program or left by the keyboard does; once entered it scrolls as the cursor goes.
namespace TextFields {

// A one-line field holding `text`.
QLineEdit* line(const QString& text, QWidget* parent);
// Gives a one-line field made elsewhere (a subclass) the same rules.
void bound(QLineEdit* field);

} // namespace TextFields

} // namespace kv
