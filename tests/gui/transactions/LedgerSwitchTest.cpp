// The ledger in the main window as the user goes to another section and back: the page comes back
// as one built anew (whether or not it is), an import goes on and ends in its rows or its message
// while another section shows, and quitting during an import cancels it and still writes what was
// pending.
#include "ChildByName.h"
#include "ChildRun.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "ScriptedPanel.h"
#include "StoreTestSupport.h"
#include "TestStore.h"
#include "TickingGate.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/WorkerTask.h"
#include "core/store/QuitSave.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/FilePanels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// How the user goes to a section.
enum class Route
{
    SidebarClick,
    SidebarKeys,
    Drilldown, // the Reports tile's request, back to the ledger only
};

const char* routeName(Route route)
{
    switch (route) {
    case Route::SidebarClick:
        return "SidebarClick";
    case Route::SidebarKeys:
        return "SidebarKeys";
    case Route::Drilldown:
        return "Drilldown";
    }
    return "";
}

const TxDrilldown kMarch{QStringLiteral("Expense"), utc(2026, 3, 1, 0, 0), utc(2026, 4, 1, 0, 0),
                         QStringLiteral("March 2026")};

// Goes to `section` as the user does: a click on its row of the sidebar, or the arrow keys in the
// sidebar, or (for the ledger) a drill-down from another page.
void go(MainWindow& window, AppStore& store, Section section, Route route)
{
    auto* sidebar = child<Sidebar>(window, "sidebar");
    if (route == Route::Drilldown) {
        store.navigation().setTxDrilldown(kMarch);
        return;
    }
    if (route == Route::SidebarClick) {
        QListWidgetItem* item = sidebar->itemFor(section);
        sidebar->scrollToItem(item);
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(item).center());
        return;
    }
    sidebar->setFocus(Qt::TabFocusReason);
    const int target = sidebar->row(sidebar->itemFor(section));
    for (int step = 0; step < sidebar->count() && sidebar->currentSection() != section; ++step)
        QTest::keyClick(sidebar, sidebar->currentRow() < target ? Qt::Key_Down : Qt::Key_Up);
}

// A bank's export of `rows` rows.
QByteArray bankCsv(int rows)
{
    QByteArray csv = "Date,Description,Category,Amount,Type,Notes\n";
    for (int i = 0; i < rows; ++i) {
        csv += QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate).toLatin1() + ",Shop " + QByteArray::number(i) +
               ",Groceries," + QByteArray::number(1 + i % 500) + ".25,Expense,\n";
    }
    return csv;
}

class LedgerSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PageRegistry::clearForTesting();
        registerTransactionsPage();
        FilePanels::setDialogsForTesting(&panel);
        store->edit(DocumentChange::Transactions, [](AppData& d) {
            Transaction coffee = tx(QStringLiteral("Cafe"), 4.5, TxType::Expense, utc(2026, 3, 4, 9));
            coffee.tags = {QStringLiteral("morning")};
            d.transactions = {coffee, tx(QStringLiteral("Salary"), 2500, TxType::Income, utc(2026, 3, 3)),
                              tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2)),
                              tx(QStringLiteral("Bakery"), 6, TxType::Expense, utc(2026, 2, 27)),
                              tx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 2, 1))};
        });
    }
    void TearDown() override
    {
        window.reset();
        FilePanels::setDialogsForTesting(nullptr);
        PageRegistry::clearForTesting();
    }

    void open()
    {
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(*window);
        ASSERT_TRUE(showActive(window.get()));
    }
    TransactionsPage* ledger() const { return currentPage<TransactionsPage>(*window); }

    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
    LedgerFigures figures{*store};
    ScriptedPanel panel;
    std::unique_ptr<MainWindow> window;
};

// What a page shows of its own state, to compare with a page built anew.
struct Shown
{
    LedgerFilter filter;
    QString search;
    QStringList pickers;
    QList<QUuid> rows;
    QString net;
    QSet<QUuid> selection;
    bool bulkBar = false;
    bool current = false;
    int scrolled = 0;

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "search \"" << s.search.toStdString() << "\" pickers " << s.pickers.join(u'|').toStdString()
               << " rows " << s.rows.size() << " net " << s.net.toStdString() << " selected " << s.selection.size()
               << " bar " << s.bulkBar << " current " << s.current << " scrolled " << s.scrolled;
}

Shown shown(TransactionsPage& page)
{
    Shown s;
    s.filter = page.filter();
    s.search = child<QLineEdit>(page, "ledgerSearch")->text();
    for (const char* name : {"categoryFilter", "walletFilter", "tagFilter", "typeFilter"})
        s.pickers << child<QComboBox>(page, QString::fromLatin1(name))->currentText();
    s.rows = ledgerIds(*ledgerModel(page));
    s.net = ledgerNet(page);
    s.selection = ledgerSelection(page);
    s.bulkBar = child<BulkBar>(page, "bulkBar")->isVisibleTo(&page);
    s.current = ledgerList(page)->currentIndex().isValid();
    s.scrolled = ledgerList(page)->verticalScrollBar()->value();
    return s;
}

class LedgerComeBack : public LedgerSwitchTest, public ::testing::WithParamInterface<Route>
{
};

} // namespace

// The ledger left with a search, a type, a selection and a scrolled list, and chosen again: it
// shows what a page built anew shows (with the drill-down's filter where one brought it back),
// whether or not the window kept the page.
TEST_P(LedgerComeBack, ShowsTheLedgerAsAPageBuiltAnew)
{
    const Route back = GetParam();
    open();
    go(*window, *store, Section::Transactions, Route::SidebarClick);
    TransactionsPage* page = ledger();
    ASSERT_NE(page, nullptr);
    settle();

    // The user's own state: a search, the type picker moved by the keyboard, two rows selected.
    QLineEdit* search = child<QLineEdit>(*page, "ledgerSearch");
    search->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(search, QStringLiteral("a"));
    auto* type = child<QComboBox>(*page, "typeFilter");
    type->setFocus(Qt::TabFocusReason);
    QTest::keyClick(type, Qt::Key_Down);
    settle();
    ASSERT_EQ(page->filter().type, QStringLiteral("Expense"));
    QListView* list = ledgerList(*page);
    const int first = ledgerRowOf(*page, store->data().transactions.at(2).id);
    const int second = ledgerRowOf(*page, store->data().transactions.at(3).id);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(first, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->model()->index(second, 0)).center());
    runTimersFor(QApplication::doubleClickInterval() + 20);
    ASSERT_EQ(ledgerSelection(*page).size(), 2);
    const Shown left = shown(*page);

    go(*window, *store, Section::Calendar, back == Route::Drilldown ? Route::SidebarClick : back);
    ASSERT_EQ(window->shownSection(), Section::Calendar);
    backInTheLoop();
    go(*window, *store, Section::Transactions, back);
    settle();
    ASSERT_EQ(window->shownSection(), Section::Transactions);
    TransactionsPage* again = ledger();
    ASSERT_NE(again, nullptr);

    TransactionsPage fresh(*store);
    fresh.resize(again->size());
    if (back == Route::Drilldown) {
        // The drill-down's type, period and label; every other filter neutral.
        LedgerFilter drilled;
        drilled.type = kMarch.type;
        drilled.start = kMarch.start;
        drilled.end = kMarch.end;
        drilled.periodLabel = kMarch.label;
        fresh.setFilter(drilled);
    }
    settle();
    const Shown expected = shown(fresh);
    EXPECT_NE(shown(*again), left);
    EXPECT_EQ(shown(*again), expected);
    EXPECT_FALSE(store->navigation().txDrilldown().has_value());
}

INSTANTIATE_TEST_SUITE_P(Routes, LedgerComeBack,
                         ::testing::Values(Route::SidebarClick, Route::SidebarKeys, Route::Drilldown),
                         [](const auto& info) { return std::string(routeName(info.param)); });

namespace {

struct ImportCase
{
    const char* name;
    Route away;
    bool readable;
};

class LedgerImportAway : public LedgerSwitchTest, public ::testing::WithParamInterface<ImportCase>
{
};

} // namespace

// An import started from the ledger's menu and followed at once by a choice of another section:
// the busy state shows from the moment the file is chosen, and the import ends in its rows and
// the "Import complete" alert, or in the "Error" alert, while the other section shows. The ledger
// then lists the rows.
TEST_P(LedgerImportAway, EndsInItsRowsOrItsMessage)
{
    const ImportCase& c = GetParam();
    const qsizetype before = store->data().transactions.size();
    panel.answer = c.readable ? store.writeFile(QStringLiteral("bank.csv"), bankCsv(300))
                              : store.writeFile(QStringLiteral("bank.csv"), QByteArray("Date,Amount\n\xff\xfe,1\n"));
    TickingGate gate([](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); });
    gate.holdUntilReleased();
    open();
    go(*window, *store, Section::Transactions, Route::SidebarClick);
    // The page that started the import, as long as there is one.
    QPointer<TransactionsPage> page = ledger();
    ASSERT_NE(page, nullptr);

    chooseLedgerFileItem(*page, QStringLiteral("Import CSV\u2026"));
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
    EXPECT_TRUE(child<QWidget>(*page, "ledgerImport")->isVisible()) << "no busy state while the file is read";
    go(*window, *store, Section::Budgets, c.away);
    ASSERT_EQ(window->shownSection(), Section::Budgets);
    // What the application's event loop does next, deferred deletes included.
    backInTheLoop();
    gate.release();

    if (c.readable) {
        ASSERT_TRUE(waitUntil([&] { return page && importAlert(*page) != nullptr; }))
            << "the import ended without a word";
        EXPECT_TRUE(importAlert(*page)->isVisible());
        EXPECT_TRUE(importSummary(*page)->contains(QStringLiteral("300")));
        EXPECT_EQ(store->data().transactions.size(), before + 300);
    } else {
        ASSERT_TRUE(waitUntil([&] { return MessageBoxPresenter::shown(window.get(), QStringLiteral("errorAlert")); }))
            << "the import ended without a word";
        EXPECT_TRUE(store->lastError()->contains(QStringLiteral("bank.csv")));
        EXPECT_EQ(store->data().transactions.size(), before);
        MessageBoxPresenter::shown(window.get(), QStringLiteral("errorAlert"))->accept();
    }
    EXPECT_EQ(window->shownSection(), Section::Budgets);
    if (QMessageBox* alert = page ? importAlert(*page) : nullptr)
        alert->accept();
    backInTheLoop();

    go(*window, *store, Section::Transactions, Route::SidebarClick);
    ASSERT_TRUE(waitUntil([&] { return ledger() && !ledgerModel(*ledger())->isBuilding(); }));
    EXPECT_EQ(ledgerIds(*ledgerModel(*ledger())).size(), store->data().transactions.size());
    EXPECT_FALSE(child<QWidget>(*ledger(), "ledgerImport")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, LedgerImportAway,
                         ::testing::Values(ImportCase{"RowsSidebarClick", Route::SidebarClick, true},
                                           ImportCase{"RowsSidebarKeys", Route::SidebarKeys, true},
                                           ImportCase{"ErrorSidebarClick", Route::SidebarClick, false},
                                           ImportCase{"ErrorSidebarKeys", Route::SidebarKeys, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- an import that ends under a sheet

namespace {

class LedgerImportUnderASheet : public LedgerSwitchTest, public ::testing::WithParamInterface<bool>
{
};

} // namespace

// The window is free while an import reads: the user opens Add Transaction meanwhile and types. The
// import ends (in its rows, or in a file that cannot be read) while they type: its alert waits for
// the sheet to close and every key reaches the sheet's field; once the sheet is closed the alert
// says how the import went.
TEST_P(LedgerImportUnderASheet, WaitsForTheSheetToClose)
{
    const bool readable = GetParam();
    const qsizetype before = store->data().transactions.size();
    panel.answer = readable ? store.writeFile(QStringLiteral("bank.csv"), bankCsv(300))
                            : store.writeFile(QStringLiteral("bank.csv"), QByteArray("Date,Amount\n\xff\xfe,1\n"));
    TickingGate gate([](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); });
    gate.holdUntilReleased();
    open();
    go(*window, *store, Section::Transactions, Route::SidebarClick);
    QPointer<TransactionsPage> page = ledger();
    ASSERT_NE(page, nullptr);
    chooseLedgerFileItem(*page, QStringLiteral("Import CSV\u2026"));
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
    ASSERT_TRUE(showActive(window.get()));

    QTest::mouseClick(child<QPushButton>(*page, "addTransactionButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* sheet = QApplication::activeModalWidget();
    ASSERT_EQ(sheet->objectName(), QStringLiteral("transactionEditor"));
    QLineEdit* payee = child<ContactField>(sheet, "payeeField")->lineEdit();
    QTest::mouseClick(payee, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == payee; }));
    const auto typeHere = [](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    typeHere(QStringLiteral("kiosk "));

    gate.release();
    const auto ended = [&] {
        return readable ? store->data().transactions.size() == before + 300 : !ledgerFileMenu(*page)->isImporting();
    };
    ASSERT_TRUE(waitUntil(ended));
    backInTheLoop();
    backInTheLoop();
    typeHere(QStringLiteral("tamber"));

    EXPECT_EQ(payee->text(), QStringLiteral("kiosk tamber")) << "keys typed in the sheet went elsewhere";
    EXPECT_EQ(QApplication::activeModalWidget(), sheet);
    EXPECT_EQ(importAlert(*page), nullptr) << "the summary came up over the sheet";
    EXPECT_EQ(MessageBoxPresenter::shown(window.get(), QStringLiteral("errorAlert")), nullptr)
        << "the error came up over the sheet";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    if (readable) {
        ASSERT_TRUE(waitUntil([&] { return page && importAlert(*page) != nullptr; })) << "no summary after the sheet";
        EXPECT_TRUE(importSummary(*page)->contains(QStringLiteral("300")));
        importAlert(*page)->accept();
    } else {
        ASSERT_TRUE(waitUntil([&] { return MessageBoxPresenter::shown(window.get(), QStringLiteral("errorAlert")); }))
            << "no error after the sheet";
        EXPECT_TRUE(store->lastError()->contains(QStringLiteral("bank.csv")));
        MessageBoxPresenter::shown(window.get(), QStringLiteral("errorAlert"))->accept();
    }
    backInTheLoop();
}

INSTANTIATE_TEST_SUITE_P(Ends, LedgerImportUnderASheet, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Rows" : "Unreadable"; });

// ---------------------------------------------------------------- an import the ledger shows again

namespace {

// The ledger page the user meets while the import reads.
enum class Meeting
{
    ChosenAgain, // the window's page, its section left and chosen again
    BuiltAnew,   // a page built while it reads
};

class LedgerImportMetAgain : public LedgerSwitchTest, public ::testing::WithParamInterface<Meeting>
{
};

} // namespace

// A large file's import started from the ledger, which the user leaves for the Calendar and comes
// back to: the ledger they meet, the window's own or one built anew, shows the import reading (the
// file's line, busy, Cancel), refuses a second import by either item without asking for a file,
// and its Cancel stops the import: nothing of the file comes in, nothing is said, and every ledger
// page is idle again.
TEST_P(LedgerImportMetAgain, ShowsItReadingAndItsCancelStopsIt)
{
    const qsizetype before = store->data().transactions.size();
    panel.answer = store.writeFile(QStringLiteral("bank.csv"), bankCsv(100'000));
    TickingGate gate([](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); });
    gate.holdUntilReleased();
    open();
    go(*window, *store, Section::Transactions, Route::SidebarClick);
    ASSERT_NE(ledger(), nullptr);
    chooseLedgerFileItem(*ledger(), QStringLiteral("Import CSV\u2026"));
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));

    go(*window, *store, Section::Calendar, Route::SidebarClick);
    ASSERT_EQ(window->shownSection(), Section::Calendar);
    backInTheLoop();
    go(*window, *store, Section::Transactions, Route::SidebarClick);
    ASSERT_EQ(window->shownSection(), Section::Transactions);
    TransactionsPage* page = ledger();
    ASSERT_NE(page, nullptr);
    std::unique_ptr<TransactionsPage> fresh;
    if (GetParam() == Meeting::BuiltAnew) {
        fresh = std::make_unique<TransactionsPage>(*store);
        fresh->resize(page->size());
        ASSERT_TRUE(showActive(fresh.get()));
        page = fresh.get();
    }

    auto* bar = child<QWidget>(*page, "ledgerImport");
    EXPECT_TRUE(bar->isVisible()) << "the import reading shows no busy state";
    EXPECT_TRUE(child<BusyIndicator>(bar, "ledgerImportBusy")->isRunning());
    EXPECT_EQ(child<QLabel>(bar, "ledgerImportFile")->text(), QStringLiteral("Reading \u201Cbank.csv\u201D\u2026"));
    // A second import, by either item (a screen reader's action reaches an item that is off),
    // asks for no file and starts nothing over the first.
    for (const char* name : {"importCsvAction", "importXlsxAction"}) {
        QAction* again = child<QAction>(ledgerFileMenu(*page)->menu(), QString::fromLatin1(name));
        EXPECT_FALSE(again->isEnabled()) << name;
        again->trigger();
    }
    backInTheLoop();
    EXPECT_EQ(panel.opened, 1) << "a second import asked for a file";

    QTest::mouseClick(child<QPushButton>(bar, "ledgerImportCancel"), Qt::LeftButton);
    gate.release();
    WorkerTask::jobsPool()->waitForDone();
    backInTheLoop();
    backInTheLoop();

    for (TransactionsPage* met : {ledger(), page}) {
        EXPECT_FALSE(ledgerFileMenu(*met)->isImporting());
        EXPECT_FALSE(child<QWidget>(*met, "ledgerImport")->isVisible());
        EXPECT_TRUE(child<QAction>(ledgerFileMenu(*met)->menu(), QStringLiteral("importCsvAction"))->isEnabled());
        EXPECT_EQ(importAlert(*met), nullptr);
    }
    EXPECT_EQ(store->data().transactions.size(), before) << "the cancelled import still came in";
    EXPECT_FALSE(store->lastError().has_value());
}

INSTANTIATE_TEST_SUITE_P(Pages, LedgerImportMetAgain, ::testing::Values(Meeting::ChosenAgain, Meeting::BuiltAnew),
                         [](const auto& info) {
                             return info.param == Meeting::ChosenAgain ? "ChosenAgain" : "BuiltAnew";
                         });

// Runs only as the child of LedgerQuit: the main window with an import reading its file (held on
// its worker until the program quits) and a change not yet saved; the window is then closed by
// its close button, or File ▸ Quit is chosen by the pointer or by the keys.
TEST(LedgerQuitChild, QuitsDuringAnImport)
{
    const QByteArray mode = qgetenv("KV_LEDGER_QUIT_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs as a child process of LedgerQuit";
    const QString dir = qEnvironmentVariable("KV_LEDGER_QUIT_DIR");
    AppStore::Options options;
    options.locations.dataDirectory = dir;
    options.locations.userDefaultsFile = dir + QStringLiteral("/defaults.ini");
    options.singleInstance = false;
    options.saveDelayMs = 60000;
    AppStore store(options);
    store.saves().quit().installHandlers();
    store.saves().saveNow();
    ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
    QApplication::setQuitOnLastWindowClosed(true);
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    ScriptedPanel panel;
    panel.answer = dir + QStringLiteral("/bank.csv");
    FilePanels::setDialogsForTesting(&panel);

    // The worker waits at its first look at whether it was cancelled until the program quits, then
    // counts its further looks.
    std::atomic<bool> reached{false};
    std::atomic<bool> quitting{false};
    std::atomic<int> looksAfterQuit{0};
    QSemaphore go;
    BackgroundJob::setWorkerProbeForTesting([&] {
        if (quitting.load()) {
            looksAfterQuit.fetch_add(1);
            return;
        }
        reached.store(true);
        go.acquire();
    });
    {
        LedgerFigures figures(store);
        MainWindow window(store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        ASSERT_TRUE(showActive(&window));
        window.select(Section::Transactions);
        auto* page = currentPage<TransactionsPage>(window);
        chooseLedgerFileItem(*page, QStringLiteral("Import CSV\u2026"));
        ASSERT_TRUE(waitUntil([&] { return reached.load(); }));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
            quitting.store(true);
            go.release();
        });
        // Long enough for any busy sheet to have come up.
        runTimersFor(BackgroundJob::kProgressDelayMs * 2);
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("pending at quit"); });
        // The window active again after the menu, as on a desktop (the offscreen platform gives
        // the activation back only when asked).
        ASSERT_TRUE(showActive(&window));
        QTimer::singleShot(0, qApp, [&] {
            if (mode == "close") {
                window.windowHandle()->close();
                return;
            }
            // File ▸ Quit, by the pointer or by the keys.
            auto* file = child<QMenu>(window, "fileMenu");
            withOpenMenu(
                [&] {
                    QMenuBar* bar = window.menuBar();
                    if (mode == "quit-pointer")
                        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
                    else
                        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F,
                                        Qt::AltModifier);
                },
                [&](QMenu* menu) {
                    choose(menu, child<QAction>(window, "quitAction"),
                           mode == "quit-pointer" ? Pick::Mouse : Pick::Keys);
                });
        });
        QApplication::exec();
        WorkerTask::jobsPool()->waitForDone();
    }
    BackgroundJob::setWorkerProbeForTesting({});
    FilePanels::setDialogsForTesting(nullptr);
    PageRegistry::clearForTesting();
    std::printf("LOOKS:%d\n", looksAfterQuit.load());
    std::fflush(stdout);
}

// The window's close button and File ▸ Quit (by the pointer, or Alt+F and the keys) during an
// import end the program: the import is
// cancelled (its worker stops at its next look, none of the file's rows are written) and the change
// that waited for its save is in the data file.
TEST(LedgerQuit, ClosingDuringAnImportCancelsItAndQuits)
{
    for (const char* mode : {"close", "quit-pointer", "quit-keys"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            QFile csv(dir.filePath(QStringLiteral("bank.csv")));
            ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
            csv.write(bankCsv(5000));
        }
        const ChildRun child = runAsChild(QStringLiteral("LedgerQuitChild.*"),
                                          {{QStringLiteral("KV_LEDGER_QUIT_CHILD"), QString::fromLatin1(mode)},
                                           {QStringLiteral("KV_LEDGER_QUIT_DIR"), dir.path()}},
                                          60000);
        const QByteArray& out = child.out;
        ASSERT_TRUE(child.ended) << "the program did not quit during the import\n" << out.toStdString();
        EXPECT_EQ(child.status, QProcess::NormalExit);
        EXPECT_EQ(child.code, 0) << out.toStdString();
        const qsizetype at = out.indexOf("LOOKS:");
        ASSERT_GE(at, 0) << out.toStdString();
        EXPECT_EQ(out.mid(at + 6).trimmed().split('\n').constFirst().toInt(), 0) << "the import was not cancelled";
        const AppData saved = decodeFile(dir.filePath(QStringLiteral("data.json")));
        EXPECT_EQ(saved.settings.userName, QStringLiteral("pending at quit"));
        EXPECT_TRUE(saved.transactions.isEmpty());
    }
}
