#include "gui/imports/ImportSheets.h"

#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/widgets/OpenOnce.h"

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
    static OpenOnce<QDialog> open;
    open.show([&] { return createImportAssistantSheet(store, parent); });
}

} // namespace kv
