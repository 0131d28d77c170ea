#include "gui/transactions/TransactionsPage.h"

#include "gui/shell/Pages.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditor.h"
#include "gui/transactions/TransactionsView.h"

namespace kv {

void registerTransactionsPage()
{
    PageRegistry::registerPage(Section::Transactions,
                               [](AppStore& store, QWidget* parent) { return new TransactionsView(store, parent); });
    // Other pages (the dashboard, the calendar) present these two sheets.
    PageRegistry::registerSheet(SheetKind::TransactionEditor, [](const SheetRequest& request) -> QDialog* {
        return new TransactionEditor(request.store, request.transaction, request.isNew, request.parent);
    });
    PageRegistry::registerSheet(SheetKind::QuickAdd, [](const SheetRequest& request) -> QDialog* {
        return new QuickAddSheet(request.store, request.speech, request.parent);
    });
}

} // namespace kv
