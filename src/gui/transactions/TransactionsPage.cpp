#include "gui/transactions/TransactionsPage.h"

#include "gui/shell/Pages.h"
#include "gui/transactions/TransactionsView.h"

namespace kv {

void registerTransactionsPage()
{
    PageRegistry::registerPage(Section::Transactions,
                               [](AppStore& store, QWidget* parent) { return new TransactionsView(store, parent); });
}

} // namespace kv
