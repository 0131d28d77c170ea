#include "gui/debts/DebtsPage.h"

#include "gui/debts/DebtsView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerDebtsPage()
{
    PageRegistry::registerPage(Section::Debts,
                               [](AppStore& store, QWidget* parent) { return new DebtsView(store, parent); });
}

} // namespace kv
