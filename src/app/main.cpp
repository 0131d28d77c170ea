#include "core/model/LargeLists.h"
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
#include "gui/shell/ShellApp.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/wallets/WalletsPage.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    kv::keepLargeBlocksForReuse();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelvault"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorb"));
    QApplication::setDesktopFileName(QStringLiteral("com.local.kestrelvault"));

    // Each folder registers its page and the sheets other folders open (kv::PageRegistry) here,
    // before the window is built; a section without a page shows its title.
    kv::registerTransactionsPage();
    kv::registerDebtsPage();
    kv::registerPlanningPages();
    kv::registerWalletsPage();
    kv::registerInvestmentsPage();
    kv::registerDashboardPage();
    kv::registerCalendarPage();
    kv::registerReportsPage();
    kv::registerAssistantPage();
    kv::registerContactsPage();
    kv::registerImportSheets();
    kv::registerSettingsPage();

    kv::ShellApp shell(sinceLaunch);
    if (!shell.start())
        return 1;
    return app.exec();
}
