#include "gui/widgets/RecordSave.h"

#include "gui/widgets/SheetDialog.h"

namespace kv {

bool closeWhenWritten(SheetDialog& sheet, RecordWrite result, const QString& noun)
{
    switch (result) {
    case RecordWrite::Written:
        sheet.setError(QString());
        sheet.accept();
        return true;
    case RecordWrite::Gone:
        sheet.setError(recordGoneMessage(noun));
        return false;
    case RecordWrite::Refused:
        // Only while a document loads, when the window offers no editor; the store logs it.
        return false;
    }
    return false;
}

} // namespace kv
