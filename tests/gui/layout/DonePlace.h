#pragma once

#include "LayoutCheck.h"

#include <QList>

class QWidget;

namespace kv::test {

// Where "Done" stands in a sheet whose one way out it is: the sheets that write every change as
// it is made, and the ones that only show something.
enum class DonePlace
{
    TitleRow, // at the end of the title's row, above the body
    LastRow,  // at the trailing end of the sheet's last row, under the body
};

struct DoneSheet
{
    const char* sheet; // the sheet's object name
    const char* done;  // its "Done" button's
    DonePlace place;
    // Whether the walk over every page's sheets opens it; the others have a state flow of their own.
    bool walked;
};

// Every sheet that closes with "Done" alone, and where its "Done" belongs.
const QList<DoneSheet>& doneSheets();

// For one of those sheets, what is wrong with its "Done": not in its place, something after it in
// its row, not the default action, another text, or (in the title's row) no divider under that row.
// Nothing for any other sheet.
QList<LayoutFinding> checkDonePlace(QWidget* sheet);

} // namespace kv::test
