#include "core/model/LargeLists.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/calendar/CalendarPage.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/dashboard/DashboardPage.h"
#include "gui/debts/DebtsPage.h"
#include "gui/imports/ImportSheets.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/PlanningPages.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/reports/ReportsPage.h"
#include "gui/settings/SettingsPage.h"
#include "gui/shell/ShellApp.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/transactions/TransactionsView.h"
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

    // Screens of the later folders register their page factories here (kv::PageRegistry) before
    // the window is built; a section without one shows its title.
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
    kv::TransactionsView::setStatementImportOpener(kv::createStatementImportSheet);
    kv::WalletsPage::setStatementImportOpener(kv::createStatementImportSheet);
    kv::BudgetsPage::setImportAssistantOpener(kv::openImportAssistant);
    kv::registerSettingsPage();

    kv::ShellApp shell(sinceLaunch);
    if (!shell.start())
        return 1;
    return app.exec();
}
