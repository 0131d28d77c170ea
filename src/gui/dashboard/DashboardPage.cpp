#include "gui/dashboard/DashboardPage.h"

#include "gui/dashboard/DashboardView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerDashboardPage()
{
    PageRegistry::registerPage(Section::Dashboard,
                               [](AppStore& store, QWidget* parent) { return new DashboardView(store, parent); });
}

} // namespace kv
