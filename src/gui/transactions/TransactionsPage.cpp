#include "gui/transactions/TransactionsPage.h"

#include "gui/shell/Pages.h"
#include "gui/shell/TransactionSheets.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditor.h"
#include "gui/transactions/TransactionsView.h"

namespace kv {

void registerTransactionsPage()
{
    PageRegistry::registerPage(Section::Transactions,
                               [](AppStore& store, QWidget* parent) { return new TransactionsView(store, parent); });
    // Other pages (the dashboard, the calendar) present these two sheets.
    TransactionSheets::install(
        [](AppStore& store, const Transaction& tx, bool isNew, QWidget* parent) -> QDialog* {
            return new TransactionEditor(store, tx, isNew, parent);
        },
        [](AppStore& store, QObject* speech, QWidget* parent) -> QDialog* {
            return new QuickAddSheet(store, speech, parent);
        });
}

} // namespace kv
