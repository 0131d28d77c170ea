/*
 * Registers a factory with the page registry for each of the two import sheet kinds, and each
 * factory builds a new sheet on the request's store and parent.
 */
#include "gui/imports/ImportSheets.h"

#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerImportSheets()
{
    PageRegistry::registerSheet(SheetKind::StatementImport, [](const SheetRequest& request) -> QDialog* {
        return new StatementImportSheet(request.store, request.parent);
    });
    PageRegistry::registerSheet(SheetKind::ImportAssistant, [](const SheetRequest& request) -> QDialog* {
        return new ImportAssistantSheet(request.store, request.parent);
    });
}

} // namespace kv
