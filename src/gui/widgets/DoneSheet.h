#pragma once

#include <QString>

namespace kv {

class SheetDialog;

// Shapes a sheet whose controls each act at once (a list managed in place, a text to read): its title
// lines up with the body, Cancel is hidden, and its primary action ("Done"), named `doneName`, sits
// beside the title as the one way out and the default action, and closes the sheet.
void makeDoneSheet(SheetDialog& sheet, const QString& doneName);

} // namespace kv
