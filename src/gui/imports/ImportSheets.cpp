#include "gui/imports/ImportSheets.h"

#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"

#include <QPointer>

namespace kv {

QDialog* createStatementImportSheet(AppStore& store, QWidget* parent)
{
    return new StatementImportSheet(store, parent);
}

QDialog* createImportAssistantSheet(AppStore& store, QWidget* parent)
{
    return new ImportAssistantSheet(store, parent);
}

void openImportAssistant(AppStore& store, QWidget* parent)
{
    static QPointer<QDialog> open;
    if (open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    QDialog* sheet = createImportAssistantSheet(store, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    open = sheet;
    sheet->open();
}

} // namespace kv
