/*
 * Delivers user input to widgets through QTest and waits by running nested event loops instead of
 * sleeping. The row and sidebar helpers scroll the target into view, then click the middle of its
 * visual rectangle on the viewport. chooseFromMenuBar finds a menu-bar entry by its text, opens it
 * by clicking through withMenu (a 20-second limit), and clicks the item from inside the open
 * menu's callback.
 */
#include "UserInput.h"

#include "MenuDriving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace kv::bench::input {

bool waitFor(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    // Only the poll sets this, so when the limit timer quits the loop first it stays false.
    bool held = false;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        }
    });
    // Both timers belong to the loop's scope, so whichever quits first ends exec and the other
    // dies with the locals.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return held;
}

void runFor(int ms)
{
    QEventLoop loop;
    // A precise timer keeps the wait close to `ms` instead of letting it drift by a coarse timer's
    // slack.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void click(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    // QPoint(0, 0) is also null, so asking for the top-left corner clicks the middle instead.
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, pos.isNull() ? widget->rect().center() : pos);
}

void doubleClick(QWidget* widget, QPoint pos)
{
    // Through the window, which turns the second press into a double click as the display does.
    QWidget* top = widget->window();
    // The event goes to the top window's handle, so the position is mapped into that window's
    // coordinates.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

void key(int key, Qt::KeyboardModifiers modifiers, QWidget* target)
{
    QWidget* to = target ? target : QApplication::focusWidget();
    // With no target and no focused widget, the key is dropped.
    if (to)
        QTest::keyClick(to, Qt::Key(key), modifiers);
}

void type(QWidget* field, const QString& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, text);
}

void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling must come first: a row outside the viewport has a visual rect the click would
    // miss.
    view->scrollTo(index);
    click(view->viewport(), view->visualRect(index).center(), modifiers);
}

void doubleClickRow(QAbstractItemView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    doubleClick(view->viewport(), view->visualRect(index).center());
}

void chooseSection(QWidget* window, Section section)
{
    auto* sidebar = window->findChild<QListWidget*>(QStringLiteral("sidebar"));
    const QList<QListWidgetItem*> items = sidebar->findItems(sections::title(section), Qt::MatchExactly);
    if (items.isEmpty())
        return;
    sidebar->scrollToItem(items.constFirst());
    click(sidebar->viewport(), sidebar->visualItemRect(items.constFirst()).center());
}

bool withMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& act)
{
    return test::withOpenMenu(open, act, 20000);
}

bool clickItem(QMenu* menu, const QString& name)
{
    QAction* action = test::menuAction(menu, name);
    if (action)
        click(menu, menu->actionGeometry(action).center());
    return action != nullptr;
}

bool chooseFromMenuBar(QWidget* window, const QString& title, const QString& name,
                       const std::function<void()>& beforeItem)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main)
        return false;
    QMenuBar* bar = main->menuBar();
    QAction* menuAction = nullptr;
    for (QAction* action : bar->actions()) {
        // Mnemonic markers are stripped, so "&File" matches the title "File"; the last match wins.
        if (action->text().remove(QLatin1Char('&')) == title)
            menuAction = action;
    }
    if (!menuAction)
        return false;
    bool chosen = false;
    const bool opened = withMenu([&] { click(bar, bar->actionGeometry(menuAction).center()); },
                                 [&](QMenu* menu) {
                                     if (beforeItem)
                                         beforeItem();
                                     chosen = clickItem(menu, name);
                                 });
    // `chosen` stays false when `act` never ran, so both must hold.
    return opened && chosen;
}

} // namespace kv::bench::input
