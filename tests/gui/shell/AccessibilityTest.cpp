// What a screen reader reaches in the shell: the window, its sidebar, the menu's quick add and the
// onboarding pages.
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Callers join the names with "; " and compare the result to an empty string, so a failure prints
// every unnamed control at once.
QStringList unnamed(QWidget* widget)
{
    return test::unnamedControls(widget);
}

// Each press carries key code 0 and only the character as text, so the receiver takes it as typed
// text. Only presses are sent, with no releases, and they go straight to target whatever has
// focus.
void typeInto(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &key);
    }
}

} // namespace

TEST(ShellAccessibility, EveryControlOfTheWindowHasAName)
{
    test::TempStore store;
    LedgerFigures figures{*store};
    MainWindow window(*store, figures, MainWindow::Options{true, {}});
    StartUp::showPageNow(window);
    window.resize(1000, 640);
    window.show();
    // Lets pending show and layout events run before the tree is walked.
    QApplication::processEvents();
    // The lower bound stops a walk that finds few or no controls from passing the unnamed check
    // without checking anything.
    EXPECT_GT(test::countControls(&window), 14);
    EXPECT_EQ(unnamed(&window).join(QStringLiteral("; ")).toStdString(), "");

    window.openSearch();
    QApplication::processEvents();
    // The search view is opened and checked on its own, since it is only built by openSearch.
    auto* search = test::shownChild<GlobalSearchView>(window, "globalSearch");
    EXPECT_EQ(unnamed(search).join(QStringLiteral("; ")).toStdString(), "");
}

// The accessible list must have one child per sidebar row, and each row is sorted by its role: a
// heading or separator must not be selectable, and a section must be.
TEST(ShellAccessibility, SidebarGroupHeadersAreHeadingsAndNeverChoices)
{
    Sidebar sidebar;
    sidebar.resize(210, 640);
    sidebar.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&sidebar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(list->childCount(), sidebar.count());

    QStringList headings;
    QStringList sections;
    int separators = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        ASSERT_NE(row, nullptr);
        // indexOfChild must map back to i, so a reader moving by index lands on the same row.
        EXPECT_EQ(list->indexOfChild(row), i);
        switch (row->role()) {
        case QAccessible::Heading:
            headings << row->text(QAccessible::Name);
            EXPECT_FALSE(row->state().selectable) << i;
            EXPECT_FALSE(row->state().focusable) << i;
            break;
        case QAccessible::Separator:
            ++separators;
            EXPECT_FALSE(row->state().selectable) << i;
            break;
        case QAccessible::ListItem:
            sections << row->text(QAccessible::Name);
            EXPECT_TRUE(row->state().selectable) << i;
            break;
        default:
            // Any other role is a failure, reported with the row and the role's number.
            ADD_FAILURE() << "row " << i << " has role " << int(row->role());
        }
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Money"), QStringLiteral("Plans"), QStringLiteral("People & AI")}));
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(sections.size(), 14);
    EXPECT_EQ(sections.first(), QStringLiteral("Dashboard"));
    EXPECT_EQ(sections.last(), QStringLiteral("Settings"));

    // Pressing a section through the reader chooses it as a click does.
    std::optional<Section> chosen;
    QObject::connect(&sidebar, &Sidebar::selectionChosen, [&](std::optional<Section> s) { chosen = s; });
    // The Goals row index is used to reach the matching accessible child, which is then pressed
    // through its action interface.
    const int goals = sidebar.row(sidebar.itemFor(Section::Goals));
    QAccessibleInterface* item = list->child(goals);
    ASSERT_NE(item->actionInterface(), nullptr);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, Section::Goals);
    // The child is queried again so the selected state reflects the state after the press.
    EXPECT_TRUE(list->child(goals)->state().selected);
}

TEST(ShellAccessibility, QuickAddFormNamesEveryControl)
{
    test::TempStore store;
    QuickAddForm form(*store);
    form.show();
    QApplication::processEvents();
    // Same guard as for the window, so an empty form cannot pass the name check.
    EXPECT_GT(test::countControls(&form), 4);
    EXPECT_EQ(unnamed(&form).join(QStringLiteral("; ")).toStdString(), "");
}

TEST(ShellAccessibility, OnboardingPagesNameEveryControl)
{
    test::TempStore store;
    QWidget host;
    host.resize(1000, 640);
    host.show();
    OnboardingView::Options options;
    options.animationMs = 0;
    // A fresh temporary store has not been onboarded, so a view is expected back.
    OnboardingView* view = OnboardingView::showIfNeeded(*store, &host, options);
    ASSERT_NE(view, nullptr);
    for (const auto step : {OnboardingView::Step::Welcome, OnboardingView::Step::Basics, OnboardingView::Step::AI}) {
        view->setStep(step);
        QApplication::processEvents();
        // int(step) tags each failure with the step it came from.
        EXPECT_GT(test::countControls(view), 0) << int(step);
        EXPECT_EQ(unnamed(view).join(QStringLiteral("; ")).toStdString(), "") << int(step);
    }
}

TEST(MenuQuickAdd, TypingAnAmountReplacesTheShownZero)
{
    ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    test::TempStore store;
    LedgerFigures figures{*store};
    MainWindow window(*store, figures, MainWindow::Options{true, {}});
    StartUp::showPageNow(window);
    window.show();
    window.activateWindow();
    // The window must be active before the dialog so that keyboard focus is real.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));

    // File ▸ Quick Add… opens the form with the amount field ready: typing replaces "0.00".
    test::child<QAction>(window, "quickAddAction")->trigger();
    auto* dialog = test::child<QWidget>(window, "quickAddWindow");
    dialog->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isActiveWindow(); }));
    auto* amount = test::child<QDoubleSpinBox>(dialog, "amountField");
    // Typing is sent to QApplication::focusWidget(), the widget that holds focus inside the spin
    // box, so the text lands where a real key would.
    ASSERT_TRUE(test::waitUntil([&] { return amount->hasFocus(); }));
    QApplication::processEvents();
    typeInto(QApplication::focusWidget(), QStringLiteral("12.40"));
    // 12.40, and not a value with "0.00" still in front, shows the shown zero was replaced rather
    // than appended to.
    EXPECT_DOUBLE_EQ(amount->value(), 12.40);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    // Return in the form adds exactly one transaction, carrying the typed amount.
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_DOUBLE_EQ(store->data().transactions.at(0).amount, 12.40);

    // After an add the field shows zero again; a click into it still replaces it.
    EXPECT_EQ(amount->text(), QLocale().toString(0.0, 'f', 2));
    // The mouse events go to the spin box's inner line edit, found under that object name.
    QWidget* edit = test::child<QWidget>(amount, "qt_spinbox_lineedit");
    test::child<QWidget>(dialog, "payeeField")->setFocus();
    // Focus leaves for the payee field and comes back with MouseFocusReason, so the field receives
    // focus the way a click gives it.
    amount->setFocus(Qt::MouseFocusReason);
    // Near the left edge, halfway down: for a field 30 pixels high, this is (3, 15).
    const QPoint pos(3, edit->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, pos, edit->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, edit->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
    QApplication::processEvents();
    typeInto(amount, QStringLiteral("8"));
    // 8.0 and not a longer number means the click left the zero selected for replacement, as
    // typing did on the first add.
    EXPECT_DOUBLE_EQ(amount->value(), 8.0);
}
