#include "transactions/TransactionsPage.h"

#include "shell/Pages.h"
#include "transactions/TransactionsView.h"

namespace kv {

void registerTransactionsPage()
{
    PageRegistry::registerPage(Section::Transactions,
                               [](AppStore& store, QWidget* parent) { return new TransactionsView(store, parent); });
}

} // namespace kv
