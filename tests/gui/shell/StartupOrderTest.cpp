#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/Pages.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/ShellApp.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/BusyIndicator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A home whose data file holds `doc`, for the whole application.
class Home
{
public:
    explicit Home(const AppData& doc)
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        const QString folder = m_dir.filePath(QStringLiteral("data/Kestrelvault"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/data.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(DataFile::encode(doc).value());
    }
    ~Home()
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QTemporaryDir m_dir;
};

AppData documentWith(int transactions, bool lock)
{
    AppData doc;
    for (int i = 0; i < transactions; ++i) {
        Transaction t;
        t.payee = QStringLiteral("P%1").arg(i);
        t.amount = 5;
        doc.transactions.append(t);
    }
    doc.settings.requireBiometricUnlock = lock;
    return doc;
}

QuickAddForm* quickAddForm()
{
    if (TrayQuickAdd::isAvailable())
        return test::child<QuickAddForm>(test::topLevel<QuickAddPopup>("quickAddPopup"), "quickAdd");
    auto* window = test::topLevel<MainWindow>("mainWindow");
    // Without a tray the quick add is in the window's menu, when the window offers one.
    if (window->findChildren<QAction*>(QStringLiteral("quickAddAction")).isEmpty())
        return nullptr;
    window->openQuickAdd();
    return window->findChild<QuickAddForm*>();
}

} // namespace

// The window is on screen while the document is still being read; nothing can change it until it
// is in; then the lock (read from the document) and the rest of the start-up follow.
TEST(StartupOrder, TheWindowComesFirstAndNothingEditsBeforeTheDocumentIsIn)
{
    for (const bool lockOn : {false, true}) {
        SCOPED_TRACE(lockOn ? "lock on" : "lock off");
        Home home(documentWith(3, lockOn));
        {
            ShellApp app{QElapsedTimer()};
            ASSERT_TRUE(app.store().isLoading());
            ASSERT_TRUE(app.start());
            auto* window = test::topLevel<MainWindow>("mainWindow");
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->isLoading());
            EXPECT_FALSE(window->centralWidget()->isEnabled());
            EXPECT_FALSE(test::child<QAction>(window, "searchAction")->isEnabled());
            EXPECT_EQ(window->findChild<LockScreen*>(), nullptr);

            QuickAddForm* form = quickAddForm();
            if (form) {
                form->setAmount(12);
                form->add();
            }
            app.store().add(Transaction{});
            EXPECT_TRUE(app.store().data().transactions.isEmpty());

            ASSERT_TRUE(test::waitUntil([&] { return !app.store().isLoading(); }));
            EXPECT_EQ(app.store().data().transactions.size(), 3) << "only the file's transactions";
            // The page that shows the document follows in an event of its own.
            ASSERT_TRUE(test::waitUntil([&] { return !window->isLoading(); }));
            EXPECT_EQ(window->findChild<LockScreen*>() != nullptr, lockOn);
            EXPECT_EQ(window->centralWidget()->isEnabled(), !lockOn);
        }
        QApplication::setQuitOnLastWindowClosed(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The page that shows the document is not built, nor its figures worked out, in the event that
// brings the document in: at 100k transactions those are each a block of their own, and together
// they held the window longest of the whole start. The figures are summed on a worker, the page is
// made while the window still shows the load and comes on screen an event later. The window shows
// no page while it loads.
TEST(StartupOrder, ThePageThatShowsTheDocumentComesInALaterEventThanTheDocument)
{
    Home home(documentWith(3, false));
    ShellApp app{QElapsedTimer()};
    ASSERT_TRUE(app.start());
    auto* window = test::topLevel<MainWindow>("mainWindow");
    const auto shownPage = [window]() -> QWidget* {
        for (QWidget* page :
             test::child<QWidget>(window, "detail")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Onboarding may cover it: shown in its place is what counts.
            if (page->property("section").isValid() && !page->isHidden())
                return page;
        }
        return nullptr;
    };
    EXPECT_EQ(shownPage(), nullptr);
    std::optional<bool> pageWithTheDocument;
    std::optional<bool> pageAnEventLater;
    std::optional<bool> summedOnAWorker;
    QObject::connect(&app.store(), &AppStore::loadingFinished, window, [&] {
        pageWithTheDocument = shownPage() != nullptr;
        summedOnAWorker = app.figures().isRebuilding();
        QTimer::singleShot(0, window, [&] { pageAnEventLater = shownPage() != nullptr; });
    });
    ASSERT_TRUE(test::waitUntil([&] { return !window->isLoading(); }));
    EXPECT_EQ(pageWithTheDocument, std::optional<bool>(false));
    EXPECT_EQ(pageAnEventLater, std::optional<bool>(false));
    EXPECT_EQ(summedOnAWorker, std::optional<bool>(true));
    ASSERT_NE(shownPage(), nullptr);
    EXPECT_EQ(shownPage()->property("section").toString(), sections::title(Section::Dashboard));
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    QApplication::setQuitOnLastWindowClosed(false);
}

// The page is made once the figures are in, while the window still shows the load, and comes on
// screen an event later; a section chosen in between is the one that comes on screen, and the page
// made for the other goes.
TEST(StartupOrder, ThePageMadeWhileLoadingIsShownUnlessAnotherSectionIsChosenMeanwhile)
{
    for (const bool chooseAnother : {false, true}) {
        SCOPED_TRACE(chooseAnother ? "Budgets chosen meanwhile" : "nothing chosen");
        Home home(documentWith(3, false));
        ShellApp app{QElapsedTimer()};
        ASSERT_TRUE(app.start());
        auto* window = test::topLevel<MainWindow>("mainWindow");
        QPointer<QWidget> made;
        QObject::connect(&app.store(), &AppStore::loadingFinished, window, [&] {
            // Queued behind the start-up's own step that makes the page.
            QObject::connect(
                &app.figures(), &LedgerFigures::rebuildEnded, window,
                [&] {
                    if (!window->isLoading())
                        return;
                    for (QWidget* page : test::child<QWidget>(window, "detail")
                                             ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                        if (page->property("section").isValid())
                            made = page;
                    }
                    if (chooseAnother)
                        window->select(Section::Budgets);
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        });
        ASSERT_TRUE(test::waitUntil([&] { return !window->isLoading(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* shown = test::currentPage(window);
        if (chooseAnother) {
            EXPECT_EQ(shown->property("section").toString(), sections::title(Section::Budgets));
            EXPECT_EQ(made, nullptr) << "the dashboard made while loading is gone";
        } else {
            ASSERT_NE(made, nullptr) << "a page was made while the window showed the load";
            EXPECT_EQ(made.data(), shown);
            EXPECT_EQ(shown->property("section").toString(), sections::title(Section::Dashboard));
        }
        QApplication::setQuitOnLastWindowClosed(false);
    }
}

TEST(StartupOrder, TheBusyIndicatorShowsOnlyForALoadThatTakesAWhile)
{
    PageRegistry::clearForTesting();
    test::TempStore store;
    LedgerFigures figures{*store};
    MainWindow window(*store, figures, MainWindow::Options{});
    window.show();
    const bool shownEarly = test::seenBefore(
        MainWindow::kBusyDelayMs / 3, [&] { window.setLoading(true); },
        [&] { return test::child<BusyIndicator>(window, "loadingIndicator")->isVisible(); });
    EXPECT_FALSE(window.centralWidget()->isEnabled());
    EXPECT_FALSE(shownEarly) << "no flash for a quick load";
    ASSERT_TRUE(test::waitUntil([&] { return test::child<BusyIndicator>(window, "loadingIndicator")->isVisible(); }));
    window.setLoading(false);
    EXPECT_FALSE(test::child<BusyIndicator>(window, "loadingIndicator")->isVisible());
    EXPECT_TRUE(window.centralWidget()->isEnabled());

    // A load over before the delay shows nothing at all.
    window.setLoading(true);
    window.setLoading(false);
    test::runTimersFor(MainWindow::kBusyDelayMs * 2);
    EXPECT_FALSE(test::child<BusyIndicator>(window, "loadingIndicator")->isVisible());
}
