#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "StartSteps.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/LockManager.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/ShellApp.h"
#include "gui/shell/StartUp.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kv;

namespace {

// Records each check and answers only when the test says so, the way a real check answers
// later on the GUI thread (and not at all once its context is gone).
class FakeAuthenticator : public Authenticator
{
public:
    struct Pending
    {
        QString password;
        QPointer<QObject> context;
        Callback done;
    };

    explicit FakeAuthenticator(bool available = true)
        : m_available(available)
    {
    }

    bool isAvailable() const override { return m_available; }
    void check(const QString& password, QObject* context, Callback done) override
    {
        pending->push_back({password, context, std::move(done)});
    }

    // Shared so a test can answer after handing the fake to the lock.
    std::shared_ptr<std::vector<Pending>> pending = std::make_shared<std::vector<Pending>>();

private:
    bool m_available;
};

struct Lock
{
    std::shared_ptr<std::vector<FakeAuthenticator::Pending>> pending;
    std::unique_ptr<LockManager> manager;

    static Lock make(bool enabled, bool available = true)
    {
        auto fake = std::make_unique<FakeAuthenticator>(available);
        Lock lock{fake->pending, nullptr};
        lock.manager = std::make_unique<LockManager>(enabled, std::move(fake));
        return lock;
    }

    void answer(const Status& status)
    {
        ASSERT_FALSE(pending->empty());
        FakeAuthenticator::Pending next = std::move(pending->front());
        pending->erase(pending->begin());
        if (next.context)
            next.done(status);
    }
};

Status failure(const QString& text)
{
    return Status::failure(Error{QStringLiteral("kv.lock"), 1, text});
}

class LockScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(*window);
    }

    // The window but its menu bar, which stays within reach while the rest is covered.
    QRect underTheMenuBar() const
    {
        QRect area = window->rect();
        area.setTop(window->menuBar()->geometry().bottom() + 1);
        EXPECT_GT(window->menuBar()->height(), 0);
        return area;
    }

    bool contentLocked() const
    {
        return !window->centralWidget()->isEnabled() && window->centralWidget()->graphicsEffect() != nullptr;
    }

    test::TempStore store;
    LedgerFigures figures{*store};
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(LockManager, OffAtLaunchIsOpenAndNeverAsks)
{
    Lock lock = Lock::make(false);
    EXPECT_FALSE(lock.manager->locked());
    lock.manager->authenticate(QStringLiteral("secret"));
    EXPECT_TRUE(lock.pending->empty());
    EXPECT_FALSE(lock.manager->lastError().has_value());
}

TEST(LockManager, OpensOnlyOnSuccessAndNeverLocksAgain)
{
    Lock lock = Lock::make(true);
    ASSERT_TRUE(lock.manager->locked());
    int lockedChanges = 0;
    QObject::connect(lock.manager.get(), &LockManager::lockedChanged, [&] { ++lockedChanges; });

    // Nothing typed: nothing to check.
    lock.manager->authenticate(QString());
    EXPECT_TRUE(lock.pending->empty());

    lock.manager->authenticate(QStringLiteral("wrong"));
    ASSERT_EQ(lock.pending->size(), 1u);
    EXPECT_EQ(lock.pending->front().password, QStringLiteral("wrong"));
    EXPECT_TRUE(lock.manager->isChecking());
    // One attempt at a time.
    lock.manager->authenticate(QStringLiteral("again"));
    EXPECT_EQ(lock.pending->size(), 1u);

    lock.answer(failure(QStringLiteral("The password is incorrect.")));
    EXPECT_TRUE(lock.manager->locked());
    EXPECT_FALSE(lock.manager->isChecking());
    EXPECT_EQ(lock.manager->lastError(), QStringLiteral("The password is incorrect."));

    lock.manager->authenticate(QStringLiteral("right"));
    lock.answer(Status::success(Done{}));
    EXPECT_FALSE(lock.manager->locked());
    EXPECT_EQ(lockedChanges, 1);

    // Unlocked for the rest of the run: nothing asks or locks again.
    lock.manager->authenticate(QStringLiteral("right"));
    EXPECT_TRUE(lock.pending->empty());
    EXPECT_FALSE(lock.manager->locked());
    EXPECT_EQ(lockedChanges, 1);
}

TEST(LockManager, EveryFailureKeepsItLocked)
{
    struct Case
    {
        const char* name;
        bool available;
        std::optional<Status> answer; // none: the check never answers
        QString expectedError;
    };
    const QString unavailable = QStringLiteral("The password cannot be checked on this computer.");
    const std::vector<Case> cases = {
        {"wrong password", true, failure(QStringLiteral("The password is incorrect.")),
         QStringLiteral("The password is incorrect.")},
        {"error without text", true, failure(QString()), QStringLiteral("The password could not be checked.")},
        {"PAM error", true, failure(QStringLiteral("The password could not be checked (Module is unknown).")),
         QStringLiteral("The password could not be checked (Module is unknown).")},
        {"no answer", true, std::nullopt, QString()},
        // Where nothing can check the password the lock stays shut instead of opening silently.
        {"check unavailable", false, std::nullopt, unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lock lock = Lock::make(true, c.available);
        EXPECT_EQ(lock.manager->biometricsAvailable(), c.available);
        lock.manager->authenticate(QStringLiteral("typed"));
        if (!c.available) {
            EXPECT_TRUE(lock.pending->empty());
        }
        if (c.answer)
            lock.answer(*c.answer);
        EXPECT_TRUE(lock.manager->locked());
        EXPECT_EQ(lock.manager->lastError().value_or(QString()), c.expectedError);
    }
}

TEST_F(LockScreenTest, NoCoverWhenTheLockIsOff)
{
    Lock lock = Lock::make(false);
    window->show();
    EXPECT_EQ(LockScreen::attach(*window, *lock.manager), nullptr);
    EXPECT_FALSE(contentLocked());
    EXPECT_TRUE(window->findChildren<LockScreen*>().isEmpty());
}

TEST_F(LockScreenTest, CoversTheWindowUntilThePasswordIsProven)
{
    Lock lock = Lock::make(true);
    window->show();
    QPointer<LockScreen> screen = LockScreen::attach(*window, *lock.manager);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(contentLocked());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->geometry(), underTheMenuBar());
    EXPECT_FALSE(test::child<ErrorLine>(screen, "lockError")->isVisible());

    QStringList texts;
    for (QLabel* label : screen->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorb is locked")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Authenticate with your password to continue.")));
    EXPECT_EQ(test::child<QPushButton>(screen, "lockUnlock")->text(), QStringLiteral("Unlock"));
    EXPECT_EQ(test::child<QLineEdit>(screen, "lockPassword")->echoMode(), QLineEdit::Password);

    // Return submits; the field does not keep what was typed.
    test::child<QLineEdit>(screen, "lockPassword")->setText(QStringLiteral("wrong"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(test::child<QLineEdit>(screen, "lockPassword"), &press);
    ASSERT_EQ(lock.pending->size(), 1u);
    EXPECT_EQ(lock.pending->front().password, QStringLiteral("wrong"));
    EXPECT_TRUE(test::child<QLineEdit>(screen, "lockPassword")->text().isEmpty());

    lock.answer(failure(QStringLiteral("<b>The password is incorrect.</b>")));
    EXPECT_TRUE(contentLocked());
    EXPECT_TRUE(test::child<ErrorLine>(screen, "lockError")->isVisible());
    EXPECT_EQ(test::child<ErrorLine>(screen, "lockError")->text(), QStringLiteral("<b>The password is incorrect.</b>"));
    EXPECT_EQ(test::child<ErrorLine>(screen, "lockError")->textFormat(), Qt::PlainText);

    // The button stays usable for another try; success uncovers the window for good.
    test::child<QLineEdit>(screen, "lockPassword")->setText(QStringLiteral("right"));
    test::child<QPushButton>(screen, "lockUnlock")->click();
    ASSERT_EQ(lock.pending->size(), 1u);
    lock.answer(Status::success(Done{}));
    EXPECT_FALSE(contentLocked());
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
}

TEST_F(LockScreenTest, FollowsTheWindowSize)
{
    Lock lock = Lock::make(true);
    window->show();
    LockScreen* screen = LockScreen::attach(*window, *lock.manager);
    ASSERT_NE(screen, nullptr);
    window->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->geometry(), underTheMenuBar());
}

// The content under the lock shows as a blurred picture. It is blurred once, as the lock comes:
// a blur effect on the picture ran again at every repaint under the lock screen (its field's
// cursor blinking), each a block of tens of milliseconds at the window's size.
TEST_F(LockScreenTest, TheCoveredContentIsBlurredOnceNotAtEveryPaint)
{
    Lock lock = Lock::make(true);
    window->show();
    ASSERT_NE(LockScreen::attach(*window, *lock.manager), nullptr);
    auto* picture = window->findChild<QLabel*>(QStringLiteral("coveredContent"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->graphicsEffect(), nullptr);
    const QImage shown = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), underTheMenuBar().size());
    // Blurred: no sharp edge (a line of text, a card's border) is left between two neighbours.
    int steepest = 0;
    for (int y = 0; y < shown.height(); y += 3) {
        for (int x = 1; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x - 1, y);
            const QRgb b = shown.pixel(x, y);
            steepest = std::max({steepest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LT(steepest, 48);
    EXPECT_TRUE(contentLocked());
}

// The whole application as it starts: with the lock on, the quick add adds nothing (the tray
// popup refuses, and the window's menu, where there is no tray, offers none); with it off, the same
// add goes through.
TEST(ShellAppLock, QuickAddRefusesWhileTheApplicationIsLocked)
{
    for (const bool lockOn : {true, false}) {
        SCOPED_TRACE(lockOn ? "lock on" : "lock off");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        {
            ShellApp app{QElapsedTimer()};
            // The store reads the (missing) file on its worker thread; changes wait for that.
            ASSERT_TRUE(test::waitUntil([&] { return !app.store().isLoading(); }));
            app.store().edit(DocumentChange::Settings,
                             [lockOn](AppData& d) { d.settings.requireBiometricUnlock = lockOn; });
            OnboardingView::setOnboarded(app.store(), true);
            ASSERT_TRUE(app.start());
            auto* window = test::topLevel<MainWindow>("mainWindow");
            EXPECT_EQ(window->findChild<LockScreen*>() != nullptr, lockOn);
            // The window takes input once its page is on screen.
            ASSERT_TRUE(test::waitForStep(app.startUp(), StartStep::PageShown));

            QuickAddForm* form = nullptr;
            if (TrayQuickAdd::isAvailable()) {
                form = test::child<QuickAddForm>(test::topLevel<QuickAddPopup>("quickAddPopup"), "quickAdd");
            } else {
                // While locked the File menu offers no quick add at all.
                QAction* quickAdd = test::child<QAction>(window, "quickAddAction");
                EXPECT_EQ(quickAdd->isEnabled(), !lockOn);
                quickAdd->trigger();
                if (!lockOn)
                    form = test::child<QuickAddForm>(window, "quickAdd");
                EXPECT_EQ(window->findChild<QuickAddForm*>(QStringLiteral("quickAdd")) != nullptr, !lockOn);
            }
            ASSERT_EQ(form != nullptr, !lockOn || TrayQuickAdd::isAvailable());
            if (form) {
                form->setAmount(12);
                form->add();
            }
            EXPECT_EQ(app.store().data().transactions.size(), lockOn ? 0 : 1);
        }
        QApplication::setQuitOnLastWindowClosed(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

// The menu's items that can be chosen now, by name.
QStringList enabledItems(const QMenu* menu)
{
    QStringList names;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            names << action->text();
    }
    return names;
}

// The lock on, on a computer not onboarded yet: the lock comes first. Onboarding shows the stored
// name, currency and key and writes the settings, so it is made only once the password has opened
// the lock; meanwhile the menu bar above the lock offers Quit alone.
TEST(ShellAppLock, TheLockComesBeforeOnboardingWhichFollowsTheUnlock)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    std::shared_ptr<std::vector<FakeAuthenticator::Pending>> pending;
    ShellApp::setAuthenticatorForTesting([&pending] {
        auto fake = std::make_unique<FakeAuthenticator>();
        pending = fake->pending;
        return fake;
    });
    {
        ShellApp app{QElapsedTimer()};
        ASSERT_TRUE(test::waitUntil([&] { return !app.store().isLoading(); }));
        app.store().edit(DocumentChange::Settings, [](AppData& d) {
            d.settings.requireBiometricUnlock = true;
            d.settings.userName = QStringLiteral("Ama");
        });
        OnboardingView::setOnboarded(app.store(), false);
        ASSERT_TRUE(app.start());
        auto* window = test::topLevel<MainWindow>("mainWindow");
        QPointer<LockScreen> screen = window->findChild<LockScreen*>();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(window->findChild<OnboardingView*>(), nullptr);
        EXPECT_EQ(enabledItems(test::child<QMenu>(window, "fileMenu")), QStringList{QStringLiteral("Quit")});
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
            if (menu->objectName() != QLatin1String("fileMenu")) {
                EXPECT_EQ(enabledItems(menu), QStringList()) << menu->title().toStdString();
            }
        }

        auto* password = test::child<QLineEdit>(screen, "lockPassword");
        QTest::keyClicks(password, QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(pending && pending->size() == 1);
        pending->front().done(Status::success(Done{}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(screen);
        auto* view = window->findChild<OnboardingView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(test::child<QLineEdit>(view, "onboardingName")->text(), QStringLiteral("Ama"));
    }
    ShellApp::setAuthenticatorForTesting({});
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

// The texts a quick add shows: its labels that are on screen.
QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root))
            texts << label->text();
    }
    return texts;
}

void typeKeys(QWidget* target, const QString& text, int key = 0)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
    if (key != 0) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
}

// While Quorb is locked, the tray popup shows why it does nothing and no figure of the document,
// with no field to type into, and the window's File menu offers no Quick Add at all (a click on the
// greyed item opens nothing); once unlocked the form is there and adds.
TEST_F(LockScreenTest, QuickAddWhileLockedSaysSoAndShowsNoFigures)
{
    store->edit(DocumentChange::Accounts, [](AppData& d) {
        Account wallet;
        wallet.name = QStringLiteral("Cash");
        wallet.openingBalance = 250;
        d.accounts.append(wallet);
    });
    struct Host
    {
        const char* name;
        bool menu; // else the tray popup
    };
    for (const Host& host : {Host{"tray popup", false}, Host{"File menu", true}}) {
        SCOPED_TRACE(host.name);
        Lock lock = Lock::make(true);
        LockManager* manager = lock.manager.get();
        MainWindow::Options options;
        options.quickAddInMenu = true;
        options.lockedCheck = [manager] { return manager->locked(); };
        window = std::make_unique<MainWindow>(*store, figures, options);
        StartUp::showPageNow(*window);
        window->show();
        ASSERT_NE(LockScreen::attach(*window, *lock.manager), nullptr);
        QuickAddPopup popup(*store);
        popup.setLockedCheck(options.lockedCheck);

        // File ▸ Quick Add… by the pointer.
        const auto clickQuickAdd = [&] {
            auto* file = test::child<QMenu>(window, "fileMenu");
            file->popup(window->mapToGlobal(QPoint(10, 10)));
            const QPoint at = file->actionGeometry(test::child<QAction>(window, "quickAddAction")).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, file->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(file, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, file->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(file, &release);
            file->hide();
        };
        const auto open = [&]() -> QWidget* {
            if (!host.menu) {
                popup.popupAt(QPoint(200, 200));
                return &popup;
            }
            clickQuickAdd();
            return test::child<QWidget>(window, "quickAddWindow");
        };

        if (host.menu) {
            EXPECT_FALSE(test::child<QAction>(window, "quickAddAction")->isEnabled());
            clickQuickAdd();
            QCoreApplication::processEvents();
            EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("quickAddWindow")), nullptr);
        } else {
            QWidget* shown = open();
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(test::waitUntil([&] { return shown->isVisible(); }));
            auto* form = test::child<QuickAddForm>(shown, "quickAdd");
            const QString texts = shownTexts(shown).join(QLatin1Char('\n'));
            EXPECT_TRUE(texts.contains(QStringLiteral("Quorb is locked"))) << texts.toStdString();
            EXPECT_FALSE(texts.contains(QStringLiteral("Net worth"))) << texts.toStdString();
            EXPECT_FALSE(texts.contains(QStringLiteral("250"))) << texts.toStdString();
            EXPECT_FALSE(test::child<MoneyField>(form, "amountField")->isVisibleTo(shown));
            EXPECT_FALSE(test::child<MoneyField>(form, "amountField")->hasFocus());
            // Keys typed now reach no hidden field.
            typeKeys(QApplication::focusWidget() ? QApplication::focusWidget() : shown, QStringLiteral("12"),
                     Qt::Key_Return);
            EXPECT_TRUE(store->data().transactions.isEmpty());
            popup.hide();
        }

        lock.manager->authenticate(QStringLiteral("right"));
        lock.answer(Status::success(Done{}));
        ASSERT_FALSE(lock.manager->locked());
        QWidget* shown = open();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return shown->isVisible(); }));
        auto* form = test::child<QuickAddForm>(shown, "quickAdd");
        ASSERT_TRUE(test::child<MoneyField>(form, "amountField")->isVisibleTo(shown));
        EXPECT_EQ(test::child<MoneyField>(form, "amountField")->value(), 0.0); // nothing was taken in unseen
        EXPECT_TRUE(shownTexts(shown).join(QLatin1Char('\n')).contains(QStringLiteral("Net worth")));
        test::child<MoneyField>(form, "amountField")->setFocus();
        test::child<MoneyField>(form, "amountField")->selectAll();
        typeKeys(test::child<MoneyField>(form, "amountField"), QStringLiteral("12"), Qt::Key_Return);
        ASSERT_EQ(store->data().transactions.size(), 1);
        EXPECT_EQ(store->data().transactions.first().amount, 12.0);
        store->edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.clear(); });
        popup.hide();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the menus offer: the enabled items of the menu that opened.
QStringList offered(QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            out << action->text();
    }
    return out;
}

// While Quorb is locked the menu bar offers only Quit, whether File and Edit are opened by a click
// in the menu bar or by Alt and their letter; once unlocked, both ways offer the same full menus.
TEST_F(LockScreenTest, WhileLockedTheMenuBarOffersOnlyQuitToThePointerAndTheKeysAlike)
{
    Lock lock = Lock::make(true);
    LockManager* manager = lock.manager.get();
    MainWindow::Options options;
    options.quickAddInMenu = true;
    options.lockedCheck = [manager] { return manager->locked(); };
    window = std::make_unique<MainWindow>(*store, figures, options);
    StartUp::showPageNow(*window);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NE(LockScreen::attach(*window, *lock.manager), nullptr);
    QWindow* handle = window->windowHandle();
    QMenuBar* bar = window->menuBar();

    struct Menu
    {
        const char* title;
        Qt::Key letter;
        QStringList locked;
        QStringList unlocked;
    };
    const Menu menus[] = {
        {"File", Qt::Key_F, {QStringLiteral("Quit")}, {QStringLiteral("Quick Add\u2026"), QStringLiteral("Quit")}},
        {"Edit", Qt::Key_E, {}, {QStringLiteral("Search")}},
    };
    const auto menuTitled = [&](const char* title) -> QMenu* {
        for (QAction* action : bar->actions()) {
            if (action->text().remove(QLatin1Char('&')) == QLatin1String(title))
                return action->menu();
        }
        ADD_FAILURE() << "no menu " << title;
        return nullptr;
    };
    const auto close = [&](QMenu* menu) {
        QTest::keyClick(menu, Qt::Key_Escape);
        if (bar->activeAction())
            QTest::keyClick(bar, Qt::Key_Escape); // the keys' way leaves the menu bar active
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible() && !bar->activeAction(); }));
    };
    for (const bool locked : {true, false}) {
        if (!locked) {
            lock.manager->authenticate(QStringLiteral("right"));
            lock.answer(Status::success(Done{}));
            ASSERT_FALSE(lock.manager->locked());
        }
        for (const Menu& m : menus) {
            QMenu* menu = menuTitled(m.title);
            ASSERT_NE(menu, nullptr);
            const QStringList expected = locked ? m.locked : m.unlocked;
            {
                SCOPED_TRACE(std::string(locked ? "locked" : "unlocked") + ", a click on " + m.title);
                // Through the window, as the pointer's click: whatever lies on top at that point takes it.
                const QPoint at = bar->mapTo(window.get(), bar->actionGeometry(menu->menuAction()).center());
                QTest::mouseClick(handle, Qt::LeftButton, {}, at);
                ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
                EXPECT_EQ(offered(menu), expected);
                close(menu);
            }
            {
                SCOPED_TRACE(std::string(locked ? "locked" : "unlocked") + ", Alt+" + m.title[0]);
                QTest::keyClick(handle, m.letter, Qt::AltModifier);
                ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
                EXPECT_EQ(offered(menu), expected);
                close(menu);
            }
        }
        if (locked) {
            // The shortcuts behind the disabled items reach nothing either.
            QTest::keySequence(handle, QKeySequence(Qt::CTRL | Qt::Key_F));
            QCoreApplication::processEvents();
            EXPECT_EQ(window->findChild<GlobalSearchView*>(), nullptr);
            EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("quickAddWindow")), nullptr);
        }
    }
}

TEST_F(LockScreenTest, EveryControlOfTheLockScreenHasAName)
{
    Lock lock = Lock::make(true);
    window->show();
    QPointer<LockScreen> screen = LockScreen::attach(*window, *lock.manager);
    ASSERT_TRUE(screen);
    lock.manager->authenticate(QStringLiteral("typed"));
    lock.answer(failure(QStringLiteral("The password is incorrect.")));
    QApplication::processEvents();
    EXPECT_GT(test::countControls(screen), 1);
    EXPECT_EQ(test::unnamedControls(screen).join(QStringLiteral("; ")).toStdString(), "");
}

TEST_F(LockScreenTest, UnlockIsTheLargeAccentButtonWithItsSymbol)
{
    Lock lock = Lock::make(true);
    window->show();
    QPointer<LockScreen> screen = LockScreen::attach(*window, *lock.manager);
    ASSERT_TRUE(screen);
    QPushButton* unlock = test::child<QPushButton>(screen, "lockUnlock");
    EXPECT_GE(unlock->height(), 40);
    EXPECT_GT(QFontInfo(unlock->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
    EXPECT_FALSE(unlock->icon().isNull());
    // Drawn filled with the accent colour: a spot between the edge and the label shows it.
    const QImage drawn = unlock->grab().toImage();
    const QColor fill = drawn.pixelColor(drawn.width() / 12, drawn.height() / 2);
    const QColor accent = Theme::brand();
    EXPECT_GT(fill.hsvSaturation(), 100) << fill.name().toStdString();
    EXPECT_LT(std::abs(fill.hsvHue() - accent.hsvHue()), 12)
        << fill.name().toStdString() << " vs " << accent.name().toStdString();
    // The label is in the colour on the accent.
    EXPECT_EQ(unlock->palette().color(QPalette::ButtonText), Theme::onBrand());
}
