/*
 * Turns a SheetDialog into a done-only sheet: Cancel hidden, primary button renamed, moved beside
 * the left-aligned title, and wired to accept.
 */
#include "gui/widgets/DoneSheet.h"

#include "gui/widgets/SheetDialog.h"

#include <QPushButton>

namespace kv {

void makeDoneSheet(SheetDialog& sheet, const QString& doneName)
{
    sheet.setHeadingAlignment(Qt::AlignLeft);
    sheet.cancelButton()->hide();
    sheet.primaryButton()->setObjectName(doneName);
    sheet.movePrimaryToHeading();
    QObject::connect(sheet.primaryButton(), &QPushButton::clicked, &sheet, &QDialog::accept);
}

} // namespace kv
