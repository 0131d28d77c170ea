/*
 * Checks that a layer over the main window, either the lock screen or the onboarding view, keeps
 * both Tab focus and the screen reader's tree inside itself, and that focus goes back to the
 * content once the layer is gone. The fixture's open builds a LockManager around a
 * HeldAuthenticator, shows the window, waits until it is active, and then attaches the lock screen
 * and onboarding in the order asked. Tests walk thirty Tab and thirty Shift+Tab presses and gather
 * every object under the window's accessible tree. A password check stays unanswered until the
 * test calls succeed on the held authenticator, which opens the lock.
 */
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "OnboardingSteps.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/shell/LockManager.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace kv;

namespace {

using Step = OnboardingView::Step;

// Holds each check until the test answers it.
class HeldAuthenticator : public Authenticator
{
public:
    // Always available, so the lock takes the password and waits for an answer instead of failing
    // at once.
    bool isAvailable() const override { return true; }
    // Stores the context and callback without answering; a later check replaces an earlier one.
    void check(const QString&, QObject* context, Callback done) override
    {
        m_context = context;
        m_done = std::move(done);
    }

    void succeed()
    {
        // Answers only while the context still exists, because the QPointer turns null once that
        // object is destroyed.
        if (m_context && m_done)
            m_done(Status::success(Done{}));
    }

private:
    QPointer<QObject> m_context;
    Callback m_done;
};

// Returns the first visible push button whose text matches exactly, skipping hidden buttons on
// other onboarding pages; returns nullptr if there is none.
QPushButton* buttonTitled(QWidget* root, const QString& title)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == title && button->isVisible())
            return button;
    }
    return nullptr;
}

bool inside(const QWidget* layer, const QWidget* widget)
{
    // False when either pointer is null, so a missing focus widget counts as outside the layer.
    return layer && widget && (widget == layer || layer->isAncestorOf(widget));
}

// A window with the lock (when asked) and onboarding (when asked) over it, as the application
// stacks them at launch, on screen and active so Tab moves a real focus.
class FocusTrapTest : public ::testing::Test
{
protected:
    // With lockLast false the lock is attached before onboarding; with it true, after. The ASSERTs
    // here return only from open, so tests check view or screen again themselves.
    void open(bool locked, bool onboarding, bool lockLast = false)
    {
        auto authenticator = std::make_unique<HeldAuthenticator>();
        // Kept as a raw pointer, because the LockManager owns the authenticator after the move.
        m_auth = authenticator.get();
        lock = std::make_unique<LockManager>(locked, std::move(authenticator));
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(*window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
        if (!lockLast)
            screen = LockScreen::attach(*window, *lock);
        if (onboarding) {
            OnboardingView::Options options;
            options.animationMs = 0;
            view = OnboardingView::showIfNeeded(*store, window.get(), options);
            ASSERT_TRUE(view);
        }
        if (lockLast)
            screen = LockScreen::attach(*window, *lock);
        QApplication::processEvents();
    }

    // Every widget Tab (or Shift+Tab) visits in `presses` presses from the current focus.
    QList<QWidget*> walk(int presses, Qt::KeyboardModifiers modifiers)
    {
        QList<QWidget*> visited;
        // Each press goes to the current focus widget and records where focus lands. The loop
        // stops early if nothing has focus, so the list can hold fewer than presses entries.
        for (int i = 0; i < presses; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            QTest::keyClick(focused, Qt::Key_Tab, modifiers);
            visited.append(QApplication::focusWidget());
        }
        return visited;
    }

    void expectTabStaysIn(QWidget* layer, const char* where)
    {
        // Waits first until focus has entered the layer, then walks forward and backward.
        ASSERT_TRUE(test::waitUntil([&] { return inside(layer, QApplication::focusWidget()); })) << where;
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            const QList<QWidget*> visited = walk(30, modifiers);
            // A full thirty entries means focus never dropped to nothing along the way.
            ASSERT_EQ(visited.size(), 30) << where;
            for (QWidget* widget : visited) {
                // The message names the class and object name of the widget that escaped, or
                // "nothing".
                EXPECT_TRUE(inside(layer, widget))
                    << where << (modifiers ? " Shift+Tab" : " Tab") << " reached "
                    << (widget
                            ? widget->metaObject()->className() + std::string(" #") + widget->objectName().toStdString()
                            : std::string("nothing"));
            }
        }
    }

    // The objects a screen reader is shown under the window.
    QList<QObject*> accessibleObjects() const
    {
        QList<QObject*> objects;
        test::walkAccessible(QAccessible::queryAccessibleInterface(window.get()), [&](QAccessibleInterface* iface) {
            // Interfaces with no backing QObject are skipped.
            if (QObject* object = iface->object())
                objects.append(object);
        });
        return objects;
    }

    void expectOnlyLayerReadOut(QWidget* layer, const char* where)
    {
        const QList<QObject*> objects = accessibleObjects();
        // Beneath the layer lie the sidebar, the current page and every toolbar. Whichever of the
        // lock screen and onboarding view is not the layer is added below. No accessible object
        // may sit inside any of these.
        QList<QWidget*> beneath{test::child<Sidebar>(window, "sidebar"), test::currentPage(window)};
        for (QToolBar* toolbar : window->findChildren<QToolBar*>())
            beneath.append(toolbar);
        // A QPointer is null when its layer was never made or has been deleted, and such a layer
        // is skipped.
        for (QWidget* other : {static_cast<QWidget*>(screen.data()), static_cast<QWidget*>(view.data())}) {
            if (other && other != layer)
                beneath.append(other);
        }
        int layerControls = 0;
        for (QObject* object : objects) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (inside(layer, widget))
                ++layerControls;
            for (QWidget* hidden : beneath)
                EXPECT_FALSE(inside(hidden, widget))
                    << where << ": " << object->metaObject()->className() << " #" << object->objectName().toStdString()
                    << " is read out under the layer";
        }
        // At least one object must come from the layer, so an empty tree cannot pass.
        EXPECT_GT(layerControls, 0) << where;
    }

    void clickButton(QWidget* root, const QString& title)
    {
        QPushButton* button = buttonTitled(root, title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the click's effect, such as a page change, settle before the caller checks it.
        QApplication::processEvents();
    }

    test::TempStore store;
    // Declared after store, because figures is built from *store and members are initialised in
    // declaration order.
    LedgerFigures figures{*store};
    std::unique_ptr<LockManager> lock;
    std::unique_ptr<MainWindow> window;
    // Guarded pointers, so a test can see a layer deleted once it is done.
    QPointer<LockScreen> screen;
    QPointer<OnboardingView> view;
    HeldAuthenticator* m_auth = nullptr;
};

TEST_F(FocusTrapTest, EveryStepOfOnboardingKeepsTabAndTheScreenReaderInTheLayer)
{
    open(false, true);
    ASSERT_TRUE(view);
    // Each step is checked right after the click that brings it up.
    expectTabStaysIn(view, "welcome");
    expectOnlyLayerReadOut(view, "welcome");

    clickButton(view->page(Step::Welcome), QStringLiteral("Get started"));
    ASSERT_EQ(test::shownOnboardingStep(view), Step::Basics);
    expectTabStaysIn(view, "basics");
    expectOnlyLayerReadOut(view, "basics");

    clickButton(view->page(Step::Basics), QStringLiteral("Next"));
    ASSERT_EQ(test::shownOnboardingStep(view), Step::AI);
    expectTabStaysIn(view, "ai");
    expectOnlyLayerReadOut(view, "ai");
}

TEST_F(FocusTrapTest, FinishingOnboardingHandsTheFocusToTheContent)
{
    open(false, true);
    clickButton(view->page(Step::Welcome), QStringLiteral("Get started"));
    clickButton(view->page(Step::Basics), QStringLiteral("Next"));
    clickButton(view->page(Step::AI), QStringLiteral("Finish"));
    // Runs pending deleteLater deletions, so the finished view is gone before focus is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(inside(window->centralWidget(), QApplication::focusWidget()));
    EXPECT_TRUE(test::child<Sidebar>(window, "sidebar")->isVisible());
}

// The lock fails closed first: whichever of the two layers came first, the lock lies above
// onboarding, which shows (and takes the keyboard) only once the password has opened the lock.
class LockOverOnboarding : public FocusTrapTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LockOverOnboarding, TheLockKeepsTheKeyboardUntilItOpensThenOnboardingTakesIt)
{
    // Runs once with the lock attached before onboarding and once after it. In both orders
    // onboarding must stay hidden under the lock.
    const bool lockLast = GetParam();
    open(true, true, lockLast);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(view);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), test::child<QLineEdit>(screen, "lockPassword"));
    expectTabStaysIn(screen, "lock over onboarding");
    expectOnlyLayerReadOut(screen, "lock over onboarding");

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Answers the check that Return submitted, which opens the lock. The deferred deletes that
    // follow remove the lock screen, so screen turns null.
    m_auth->succeed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(screen);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    expectTabStaysIn(view, "onboarding after the lock");
    expectOnlyLayerReadOut(view, "onboarding after the lock");

    clickButton(view->page(Step::Welcome), QStringLiteral("Get started"));
    clickButton(view->page(Step::Basics), QStringLiteral("Next"));
    // Skipping the last step must hand focus to the content just as Finish does.
    clickButton(view->page(Step::AI), QStringLiteral("Skip for now"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(inside(window->centralWidget(), QApplication::focusWidget()));
}

// Bool() runs the suite with false and true, named LockFirst and LockLast in the test names.
INSTANTIATE_TEST_SUITE_P(EitherOrder, LockOverOnboarding, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "LockLast" : "LockFirst"); });

TEST_F(FocusTrapTest, TheLockScreenKeepsTabAndTheScreenReader)
{
    OnboardingView::setOnboarded(*store, true);
    open(true, false);
    ASSERT_TRUE(screen);
    // Focus starts in the password field as soon as the lock is attached.
    EXPECT_EQ(QApplication::focusWidget(), test::child<QLineEdit>(screen, "lockPassword"));
    expectTabStaysIn(screen, "lock");
    expectOnlyLayerReadOut(screen, "lock");
}

TEST_F(FocusTrapTest, UnlockingGivesTheContentBackToTheKeyboard)
{
    OnboardingView::setOnboarded(*store, true);
    open(true, false);
    ASSERT_TRUE(screen);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    m_auth->succeed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(screen);
    EXPECT_TRUE(window->centralWidget()->isVisible());
    EXPECT_TRUE(inside(window->centralWidget(), QApplication::focusWidget()));
    // Controls counted in the sidebar show that the content is back within the keyboard's and the
    // reader's reach.
    EXPECT_GT(test::countControls(test::child<Sidebar>(window, "sidebar")), 0);
}

} // namespace
