/*
 * Tests for the main window shell: the sidebar's grouped sections, building a page on each
 * selection, error alerts from the store, drilldown navigation, the global search sheet, the
 * quick-add menu option, content locking and the message-box alert presenter. The fixture clears
 * the page registry and installs a recording alert presenter, then builds a window on a temporary
 * store and has StartUp show its page at once. Alerts are captured rather than shown, and a test
 * plays the user's OK through pressOk. Tests outside the fixture build their own window on a local
 * store and use the default presenter.
 */
#include "ChildByName.h"
#include "CurrentPage.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <QListView>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Records alerts instead of showing them; the test plays the user's OK.
class RecordingAlerts : public AlertPresenter
{
public:
    // One recorded alert, holding the title and message as presented, with the message kept
    // current by updateMessage.
    struct Shown
    {
        QString title;
        QString message;
    };
    QList<Shown> shown;
    // Callback the window handed over with the current alert; it is empty when no alert is up,
    // which is what isUp reads.
    std::function<void()> pendingDismiss;

    // Appends a record and keeps the callback; a second present before OK replaces the earlier
    // callback without running it.
    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        shown.append({alert.title, alert.message});
        pendingDismiss = std::move(dismissed);
    }
    // Edits the latest record in place, so a newer error text shows up as a changed message rather
    // than as a new entry in shown.
    void updateMessage(QWidget*, const QString&, const QString& message) override { shown.last().message = message; }
    // Acts only while an alert is up, and goes through pressOk so the window's callback runs just
    // as if the user had pressed OK.
    void dismiss(QWidget*, const QString&) override
    {
        if (pendingDismiss)
            pressOk();
    }
    // An alert is up, waiting for its OK.
    bool isUp() const { return bool(pendingDismiss); }
    void pressOk()
    {
        // The callback is moved out and the member cleared before the call, so an alert presented
        // from inside the callback keeps its own callback instead of having it wiped afterwards.
        auto dismiss = std::move(pendingDismiss);
        pendingDismiss = nullptr;
        dismiss();
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    // The registry and the recorder are set up before the window is built, so both are already in
    // place when the window is constructed.
    void SetUp() override
    {
        PageRegistry::clearForTesting();
        AlertPresenter::setForTesting(&alerts);
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options());
        StartUp::showPageNow(*window);
    }
    void TearDown() override
    {
        // The window goes first, so it is destroyed while the recorder and registry it may use are
        // still set.
        window.reset();
        PageRegistry::clearForTesting();
        AlertPresenter::setForTesting(nullptr);
    }

    // The section the sidebar shows as chosen; none when the user cleared it.
    std::optional<Section> chosenSection() const { return test::child<Sidebar>(window, "sidebar")->currentSection(); }

    // Member order matters: figures is built from the store above it, and the window, declared
    // last, is destroyed first.
    test::TempStore store;
    LedgerFigures figures{*store};
    RecordingAlerts alerts;
    std::unique_ptr<MainWindow> window;
};

// Builds an expense drilldown over March 2026 in UTC that varies only by label; two calls with the
// same label give equal values, which the drilldown test relies on.
TxDrilldown drill(const QString& label)
{
    TxDrilldown d;
    d.type = QStringLiteral("Expense");
    d.start = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    d.end = QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC);
    d.label = label;
    return d;
}

} // namespace

TEST_F(MainWindowTest, SidebarListsTheFourteenSectionsInTheirGroups)
{
    QStringList rows;
    Sidebar* bar = test::child<Sidebar>(window, "sidebar");
    for (int i = 0; i < bar->count(); ++i) {
        QListWidgetItem* item = bar->item(i);
        // Group headers are the rows that cannot be selected, and they are shown in brackets; the
        // unnamed group before Settings appears as "[]". That gives 4 headers plus 14 sections, 18
        // rows in all.
        const bool header = !(item->flags() & Qt::ItemIsSelectable);
        rows << (header ? QStringLiteral("[%1]").arg(item->text()) : item->text());
    }
    EXPECT_EQ(rows, QStringList({"[Money]", "Dashboard", "Transactions", "Calendar", "Accounts", "Investments",
                                 "Budgets", "Recurring", "[Plans]", "Debts", "Reports", "Wishlist", "Goals",
                                 "[People & AI]", "Contacts", "AI Assistant", "[]", "Settings"}));
    EXPECT_GE(bar->minimumWidth(), 190);
}

TEST_F(MainWindowTest, OpensOnTheDashboardAtItsMinimumSizeWithoutNewWindow)
{
    EXPECT_EQ(chosenSection(), Section::Dashboard);
    EXPECT_EQ(test::child<Sidebar>(window, "sidebar")->currentSection(), Section::Dashboard);
    EXPECT_EQ(test::currentPage(window)->property("section").toString(), QStringLiteral("Dashboard"));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 640));
    // No menu action may offer a new window, either by its text or through Ctrl+N.
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        EXPECT_FALSE(action->text().contains(QStringLiteral("New Window"))) << action->text().toStdString();
        EXPECT_NE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    }
    // With default options there is no quick-add action; the menu test further down turns it on.
    EXPECT_TRUE(window->findChildren<QAction*>(QStringLiteral("quickAddAction")).isEmpty());
}

TEST_F(MainWindowTest, EverySelectionBuildsAFreshPage)
{
    int factoryCalls = 0;
    // Only Budgets gets a custom factory; every other section keeps its built-in page, which
    // carries a pageTitle label.
    PageRegistry::registerPage(Section::Budgets, [&](AppStore&, LedgerFigures&, QWidget* parent) {
        ++factoryCalls;
        auto* page = new QLabel(QStringLiteral("budgets page"), parent);
        page->setObjectName(QStringLiteral("budgetsPage"));
        return page;
    });
    // Starting on Settings, and stepping to Dashboard before Settings, means each section in the
    // loop is a change from the one shown, so each builds exactly one page.
    window->select(Section::Settings);
    for (Section section : sections::all()) {
        if (section == Section::Settings)
            window->select(Section::Dashboard);
        // QPointer tracks the old page even if it is deleted, so the comparison below still checks
        // that a different widget is now current.
        QPointer<QWidget> before = test::currentPage(window);
        QSignalSpy built(window.get(), &MainWindow::pageBuilt);
        test::child<Sidebar>(window, "sidebar")->setCurrentSection(section);
        EXPECT_EQ(chosenSection(), section);
        EXPECT_EQ(built.size(), 1) << sections::title(section).toStdString();
        EXPECT_NE(test::currentPage(window), before.data());
        EXPECT_EQ(test::currentPage(window)->property("section").toString(), sections::title(section));
        if (section == Section::Budgets) {
            EXPECT_EQ(test::currentPage(window)->objectName(), QStringLiteral("budgetsPage"));
        } else {
            auto* title = test::child<QLabel>(test::currentPage(window), "pageTitle");
            EXPECT_EQ(title->text(), sections::title(section));
        }
    }
    // Budgets occurs once in the loop, so its factory ran once.
    EXPECT_EQ(factoryCalls, 1);

    // Coming back to a section starts its page afresh.
    window->select(Section::Budgets);
    EXPECT_EQ(factoryCalls, 2);
    QSignalSpy built(window.get(), &MainWindow::pageBuilt);
    // Choosing the section already shown builds nothing.
    window->select(Section::Budgets);
    EXPECT_TRUE(built.isEmpty());

    // No selection shows the dashboard.
    test::child<Sidebar>(window, "sidebar")->clearSelection();
    EXPECT_FALSE(chosenSection());
    // With the selection cleared, the sidebar reports none, yet the window still shows the
    // dashboard.
    EXPECT_EQ(window->shownSection(), Section::Dashboard);
    EXPECT_EQ(test::currentPage(window)->property("section").toString(), QStringLiteral("Dashboard"));
}

TEST_F(MainWindowTest, LastErrorShowsTheErrorAlertAndOkClearsIt)
{
    // Setting an error presents the alert at once, with no event loop needed.
    store->setLastError(QStringLiteral("Save failed: disk full"));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Save failed: disk full"));
    EXPECT_TRUE(alerts.isUp());

    // A newer text while the alert is up replaces its message.
    store->setLastError(QStringLiteral("Rate fetch failed: offline"));
    // Still one record, because the open alert is updated instead of a second one being presented.
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Rate fetch failed: offline"));

    alerts.pressOk();
    // Pressing OK clears the store's error as well as the alert.
    EXPECT_FALSE(store->lastError());
    EXPECT_FALSE(alerts.isUp());

    store->setLastError(QStringLiteral("Again"));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[1].message, QStringLiteral("Again"));
}

TEST_F(MainWindowTest, ErrorPresentAtStartShowsOnceTheWindowIsUp)
{
    window.reset();
    store->setLastError(QStringLiteral("The data file could not be read; it was kept aside."));
    window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options());
    StartUp::showPageNow(*window);
    // Queued events run before the check, since an error already present at construction is
    // expected once the window is up.
    QApplication::processEvents();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("The data file could not be read; it was kept aside."));
}

TEST_F(MainWindowTest, DrilldownSwitchesToTransactionsOnNewValuesOnly)
{
    window->select(Section::Reports);
    store->navigation().setTxDrilldown(drill(QStringLiteral("March")));
    EXPECT_EQ(chosenSection(), Section::Transactions);
    EXPECT_EQ(test::child<Sidebar>(window, "sidebar")->currentSection(), Section::Transactions);

    // An equal value again, before the ledger cleared it, does nothing more.
    window->select(Section::Reports);
    // An equal value, set while the earlier one is still in place, is not a change, so the window
    // stays on Reports.
    store->navigation().setTxDrilldown(drill(QStringLiteral("March")));
    EXPECT_EQ(chosenSection(), Section::Reports);

    // Clearing changes nothing; a new value switches again.
    store->navigation().setTxDrilldown(std::nullopt);
    EXPECT_EQ(chosenSection(), Section::Reports);
    // After clearing, the same March value counts as new and switches again.
    store->navigation().setTxDrilldown(drill(QStringLiteral("March")));
    EXPECT_EQ(chosenSection(), Section::Transactions);
}

TEST_F(MainWindowTest, DrilldownPresentWhenTheWindowOpensIsNotActedOn)
{
    window.reset();
    // A drilldown stored before the window exists is left alone, and the window opens on the
    // dashboard.
    store->navigation().setTxDrilldown(drill(QStringLiteral("Old")));
    window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options());
    StartUp::showPageNow(*window);
    EXPECT_EQ(chosenSection(), Section::Dashboard);
}

TEST_F(MainWindowTest, CtrlFOpensTheSearchAndAHitOpensItsSection)
{
    // One transaction whose payee is matched by the lowercase query "bakery".
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        Transaction tx;
        tx.payee = QStringLiteral("Corner Bakery");
        tx.amount = 4.5;
        d.transactions.append(tx);
    });
    window->select(Section::Goals);
    QAction* search = test::child<QAction>(window, "searchAction");
    EXPECT_EQ(search->toolTip(), QStringLiteral("Search everything (Ctrl+F)"));
    EXPECT_EQ(search->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // The action is added to the window itself, so its Ctrl+F shortcut works whichever page is
    // shown.
    EXPECT_TRUE(window->actions().contains(search));

    search->trigger();
    QPointer<GlobalSearchView> sheet = test::shownChild<GlobalSearchView>(window, "globalSearch");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(test::child<QLineEdit>(sheet, "searchField")->text().isEmpty());
    test::child<QLineEdit>(sheet, "searchField")->setText(QStringLiteral("bakery"));
    ASSERT_EQ(test::child<QListView>(sheet, "searchHits")->model()->rowCount(), 1);
    sheet->chooseRow(0);
    EXPECT_EQ(chosenSection(), Section::Transactions);
    QApplication::processEvents();
    // After a hit is chosen the sheet may already be deleted, so either a null pointer or a hidden
    // sheet passes.
    EXPECT_TRUE(!sheet || !sheet->isVisible());

    // Reopening starts with an empty query; closing without a choice keeps the page.
    window->select(Section::Goals);
    window->openSearch();
    sheet = test::shownChild<GlobalSearchView>(window, "globalSearch");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(test::child<QLineEdit>(sheet, "searchField")->text().isEmpty());
    // Closing without a choice must leave the Goals page selected.
    sheet->reject();
    QApplication::processEvents();
    EXPECT_EQ(chosenSection(), Section::Goals);
}

TEST(MainWindowMenu, QuickAddIsInTheMenuWhenThereIsNoTray)
{
    test::TempStore store;
    LedgerFigures figures{*store};
    MainWindow::Options options;
    // This option adds the quick-add action to the menu; its trigger opens a child window named
    // quickAddWindow at a fixed 280 by 340.
    options.quickAddInMenu = true;
    MainWindow window(*store, figures, options);
    StartUp::showPageNow(window);
    test::child<QAction>(window, "quickAddAction")->trigger();
    auto* dialog = test::child<QWidget>(window, "quickAddWindow");
    EXPECT_EQ(dialog->size(), QSize(280, 340));
}

TEST(MainWindowLock, LockedContentIgnoresInput)
{
    test::TempStore store;
    LedgerFigures figures{*store};
    MainWindow window(*store, figures, {});
    StartUp::showPageNow(window);
    // Locking disables the central widget and sets a graphics effect on it; unlocking undoes both.
    window.setContentLocked(true);
    EXPECT_FALSE(window.centralWidget()->isEnabled());
    EXPECT_NE(window.centralWidget()->graphicsEffect(), nullptr);
    window.setContentLocked(false);
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(window.centralWidget()->graphicsEffect(), nullptr);
}

TEST(MessageBoxPresenter, ShowsErrorTextAsPlainTextAndReportsOk)
{
    QWidget parent;
    MessageBoxPresenter presenter;
    int dismissed = 0;
    // The message holds markup on purpose, so the test can check that it is shown as literal text.
    presenter.present(&parent, Alert::error(QStringLiteral("<b>Save failed</b>")), [&] { ++dismissed; });
    auto* box = test::child<QMessageBox>(parent, "errorAlert");
    EXPECT_EQ(box->text(), QStringLiteral("Error"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("<b>Save failed</b>"));
    // Qt's message box names its informative label qt_msgbox_informativelabel; plain text format
    // keeps the tags from being rendered.
    auto* info = test::child<QLabel>(box, "qt_msgbox_informativelabel");
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    presenter.updateMessage(&parent, QStringLiteral("errorAlert"), QStringLiteral("Newer"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Newer"));
    ASSERT_EQ(box->buttons().size(), 1);
    // Ampersand mnemonic markers are stripped before comparing, since they vary with platform
    // style.
    EXPECT_EQ(box->buttons().first()->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
    box->buttons().first()->click();
    // The dismissed callback is checked only after queued events have run, once the box has
    // handled the click.
    QApplication::processEvents();
    EXPECT_EQ(dismissed, 1);
}
