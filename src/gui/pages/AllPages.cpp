/*
 * Fills the page registry in one place by calling each section folder's register function in turn,
 * with the import sheets registered alongside the pages.
 */
#include "gui/pages/AllPages.h"

#include "gui/assistant/AssistantPage.h"
#include "gui/calendar/CalendarPage.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/dashboard/DashboardPage.h"
#include "gui/debts/DebtsPage.h"
#include "gui/imports/ImportSheets.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/PlanningPages.h"
#include "gui/reports/ReportsPage.h"
#include "gui/settings/SettingsPage.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/wallets/WalletsPage.h"

namespace kv {

// A new section needs its register function called here; without it the registry has no page for
// that section.
void registerAllPages()
{
    registerTransactionsPage();
    registerDebtsPage();
    registerPlanningPages();
    registerWalletsPage();
    registerInvestmentsPage();
    registerDashboardPage();
    registerCalendarPage();
    registerReportsPage();
    registerAssistantPage();
    registerContactsPage();
    registerImportSheets();
    registerSettingsPage();
}

} // namespace kv
