#include "gui/reports/ReportsPage.h"

#include "gui/reports/ReportsView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerReportsPage()
{
    PageRegistry::registerPage(Section::Reports,
                               [](AppStore& store, QWidget* parent) { return new ReportsView(store, parent); });
}

} // namespace kv
