#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "StartSteps.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/Pages.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/ShellApp.h"
#include "gui/shell/StartUp.h"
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

// A home whose data file holds `doc` (or those bytes, `size` long), for the whole application.
class Home
{
public:
    explicit Home(const AppData& doc)
        : Home(DataFile::encode(doc).value())
    {
    }
    explicit Home(const QByteArray& bytes, qint64 size = -1)
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        const QString folder = m_dir.filePath(QStringLiteral("data/Kestrelvault"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/data.json"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            if (size > bytes.size())
                file.resize(size); // sparse: nothing of it takes room on the disk
        }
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

// The page the window shows now, if any (onboarding may cover it: shown in its place is what counts).
QWidget* shownPage(const QWidget* window)
{
    for (QWidget* page :
         test::child<QWidget>(window, "detail")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page->property("section").isValid() && !page->isHidden())
            return page;
    }
    return nullptr;
}

// Counts the alerts the window presents, and leaves them up.
class CountedAlerts : public AlertPresenter
{
public:
    int presented = 0;

    void present(QWidget*, const Alert&, std::function<void()>) override { ++presented; }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override {}
};

} // namespace

namespace kv {

void PrintTo(StartStep step, std::ostream* os)
{
    static const char* const names[] = {"WindowShown",  "DocumentLoaded", "LockMade", "FiguresSummed",
                                        "PagePrepared", "PageShown",      "ChecksRun"};
    *os << names[static_cast<int>(step)];
}

} // namespace kv

// Every start, whatever its file and setting, reaches the same steps in the same order; what differs
// is what each brings on screen: the step where the lock screen, onboarding, the "Error" alert, the
// page and a content that takes input first came (none: not by the end of the start).
TEST(StartupOrder, EveryStartReachesTheStepsInOrder)
{
    struct Route
    {
        const char* name;
        QByteArray file;
        qint64 size;
        std::optional<StartStep> lockScreen;
        std::optional<StartStep> onboarding;
        std::optional<StartStep> errorAlert;
        std::optional<StartStep> page;
        std::optional<StartStep> usable;
    };
    using S = StartStep;
    const QByteArray plain = DataFile::encode(documentWith(3, false)).value();
    const QByteArray locked = DataFile::encode(documentWith(3, true)).value();
    const Route routes[] = {
        {"plain start", plain, -1, {}, S::LockMade, {}, S::PageShown, S::PageShown},
        // Onboarding waits for the unlock; the page is made and shown under the lock.
        {"lock on", locked, -1, S::LockMade, {}, {}, S::PageShown, {}},
        // Kept aside: the start goes on over an empty document and says why.
        {"unreadable file",
         QByteArrayLiteral(R"({"transactions": [ not json)"),
         -1,
         {},
         S::LockMade,
         S::DocumentLoaded,
         S::PageShown,
         S::PageShown},
        // Past the bound nothing of it is read, and it stays as it is.
        {"file too large to read",
         QByteArrayLiteral("{"),
         DataFile::kMaxFileBytes + 1,
         {},
         S::LockMade,
         S::DocumentLoaded,
         S::PageShown,
         S::PageShown},
    };
    const QList<StartStep> allSteps = {S::WindowShown,  S::DocumentLoaded, S::LockMade, S::FiguresSummed,
                                       S::PagePrepared, S::PageShown,      S::ChecksRun};
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        Home home(route.file, route.size);
        CountedAlerts alerts;
        AlertPresenter::setForTesting(&alerts);
        {
            ShellApp app{QElapsedTimer()};
            QList<StartStep> steps;
            std::optional<StartStep> lockScreen, onboarding, errorAlert, page, usable;
            QObject::connect(&app.startUp(), &StartUp::stepReached, [&](StartStep step) {
                steps << step;
                const auto firstAt = [step](std::optional<StartStep>& at, bool now) {
                    if (now && !at)
                        at = step;
                };
                auto* window = test::topLevel<MainWindow>("mainWindow");
                firstAt(lockScreen, window->findChild<LockScreen*>() != nullptr);
                firstAt(onboarding, window->findChild<OnboardingView*>() != nullptr);
                firstAt(errorAlert, alerts.presented > 0);
                firstAt(page, shownPage(window) != nullptr);
                firstAt(usable, window->centralWidget()->isEnabled());
            });
            ASSERT_TRUE(app.start());
            ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::ChecksRun));
            EXPECT_EQ(steps, allSteps);
            EXPECT_EQ(lockScreen, route.lockScreen);
            EXPECT_EQ(onboarding, route.onboarding);
            EXPECT_EQ(errorAlert, route.errorAlert);
            EXPECT_EQ(page, route.page);
            EXPECT_EQ(usable, route.usable);
        }
        AlertPresenter::setForTesting(nullptr);
        QApplication::setQuitOnLastWindowClosed(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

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
            EXPECT_EQ(app.startUp().reached(), StartStep::WindowShown);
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

            ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::DocumentLoaded));
            EXPECT_EQ(app.store().data().transactions.size(), 3) << "only the file's transactions";
            // The page that shows the document follows in an event of its own.
            ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::PageShown));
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
    EXPECT_EQ(shownPage(window), nullptr);
    std::optional<bool> pageWithTheDocument;
    std::optional<bool> pageAnEventLater;
    std::optional<bool> summedOnAWorker;
    QObject::connect(&app.store(), &AppStore::loadingFinished, window, [&] {
        pageWithTheDocument = shownPage(window) != nullptr;
        summedOnAWorker = app.figures().isRebuilding();
        QTimer::singleShot(0, window, [&] { pageAnEventLater = shownPage(window) != nullptr; });
    });
    ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::PageShown));
    EXPECT_EQ(pageWithTheDocument, std::optional<bool>(false));
    EXPECT_EQ(pageAnEventLater, std::optional<bool>(false));
    EXPECT_EQ(summedOnAWorker, std::optional<bool>(true));
    ASSERT_NE(shownPage(window), nullptr);
    EXPECT_EQ(shownPage(window)->property("section").toString(), sections::title(Section::Dashboard));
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
        bool shownWhenMade = true;
        QObject::connect(&app.startUp(), &StartUp::stepReached, window, [&](StartStep step) {
            if (step != StartStep::PagePrepared)
                return;
            shownWhenMade = window->centralWidget()->isEnabled();
            for (QWidget* page : test::child<QWidget>(window, "detail")
                                     ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (page->property("section").isValid())
                    made = page;
            }
            if (chooseAnother)
                window->select(Section::Budgets);
        });
        ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::PageShown));
        EXPECT_FALSE(shownWhenMade) << "made while the window still showed the load";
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

// Until its first page is on screen the window shows the load: its content ignores input, and the
// busy indicator comes only when that takes a while.
TEST(StartupOrder, TheBusyIndicatorShowsOnlyForALoadThatTakesAWhile)
{
    PageRegistry::clearForTesting();
    test::TempStore store;
    LedgerFigures figures{*store};
    std::unique_ptr<MainWindow> window;
    const auto busyShown = [&] { return test::child<BusyIndicator>(window, "loadingIndicator")->isVisible(); };
    const bool shownEarly = test::seenBefore(
        MainWindow::kBusyDelayMs / 3,
        [&] {
            window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
            window->show();
        },
        busyShown);
    EXPECT_FALSE(window->centralWidget()->isEnabled());
    EXPECT_FALSE(shownEarly) << "no flash for a quick load";
    ASSERT_TRUE(test::waitUntil(busyShown));
    StartUp::showPageNow(*window);
    EXPECT_FALSE(busyShown());
    EXPECT_TRUE(window->centralWidget()->isEnabled());

    // A page on screen before the delay: no indicator at all.
    window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
    window->show();
    StartUp::showPageNow(*window);
    test::runTimersFor(MainWindow::kBusyDelayMs * 2);
    EXPECT_FALSE(busyShown());
}
