#include "gui/widgets/AccessibleApplication.h"

#include "gui/widgets/AccessibleReaders.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kv::a11y {
namespace {

// The menu or menu bar a submenu or a bar's menu drops from, as Qt reads it: null for a menu of its own.
QWidget* droppedFrom(const QMenu* menu)
{
    QList<QObject*> candidates{menu->parentWidget()};
    if (const QAction* action = menu->menuAction())
        candidates += action->associatedObjects();
    for (QObject* object : std::as_const(candidates)) {
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object)) {
            if (auto* widget = static_cast<QWidget*>(object); widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

// The main window a menu of its own opens over, or null (the tray's menu, a submenu, a bar's menu).
// A screen reader walks up from the item it leaves and from the place the keyboard lands, and names
// every container of the landing place the item is not inside: a menu read as a window of its own
// had Orca say the main window's name ("Quorb"), the page and the list before the row the keyboard
// came back to. Inside the window it opens over, only what lies between is said.
QMainWindow* windowUnder(const QMenu* menu)
{
    QWidget* owner = menu->parentWidget();
    return owner && !droppedFrom(menu) ? qobject_cast<QMainWindow*>(owner->window()) : nullptr;
}

// The menus open now that open over `window` (null: over no main window).
QList<QMenu*> openMenusOver(const QMainWindow* window)
{
    QList<QMenu*> menus;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible() && windowUnder(menu) == window)
            menus.append(menu);
    }
    return menus;
}

QAccessibleInterface* openMenu(const QList<QMenu*>& menus, int index)
{
    return index >= 0 && index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
}

int indexOfMenu(const QList<QMenu*>& menus, const QAccessibleInterface* child)
{
    return child ? int(menus.indexOf(qobject_cast<QMenu*>(child->object()))) : -1;
}

// The application as a screen reader sees it. Qt leaves popup windows out of the application's
// children, so an open menu over no main window was reached only through the focus of one item at
// a time and could not be read whole. Such menus follow the application's other windows here.
class ApplicationWithMenus : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openMenusOver(nullptr).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        return index < windows ? QAccessibleApplication::child(index)
                               : openMenu(openMenusOver(nullptr), index - windows);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0)
            return index;
        const int menu = indexOfMenu(openMenusOver(nullptr), child);
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }
};

// The main window, read as Qt reads it, with the menus open over it after its own children.
class WindowWithMenus : public QAccessibleWidget
{
public:
    explicit WindowWithMenus(QMainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(menus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        return index < own ? QAccessibleWidget::child(index) : openMenu(menus(), index - own);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleWidget::indexOfChild(child);
        if (index >= 0)
            return index;
        const int menu = indexOfMenu(menus(), child);
        return menu < 0 ? -1 : QAccessibleWidget::childCount() + menu;
    }

private:
    QList<QMenu*> menus() const { return openMenusOver(qobject_cast<QMainWindow*>(widget())); }
};

// A menu, a popup menu of its items as Qt reads it, inside the main window it opens over.
class MenuReading : public QAccessibleWidget
{
public:
    explicit MenuReading(QMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu)
    {
    }

    QAccessibleInterface* parent() const override
    {
        if (QWidget* from = droppedFrom(menu()))
            return QAccessible::queryAccessibleInterface(from);
        QMainWindow* window = windowUnder(menu());
        return window ? QAccessible::queryAccessibleInterface(window) : QAccessibleWidget::parent();
    }

    int childCount() const override { return int(menu()->actions().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions.at(index))
                                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = QString(menu()->title()).remove(QLatin1Char('&'));
        return text;
    }

private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

QAccessibleInterface* answerApplication(QObject* object)
{
    if (object && object == qApp)
        return new ApplicationWithMenus;
    if (auto* menu = qobject_cast<QMenu*>(object))
        return new MenuReading(menu);
    if (auto* window = qobject_cast<QMainWindow*>(object))
        return new WindowWithMenus(window);
    return nullptr;
}

} // namespace

void registerApplicationReader()
{
    registerReader(ReaderRank::Application, &answerApplication);
}

} // namespace kv::a11y
