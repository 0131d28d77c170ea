#include "gui/widgets/AccessibleApplication.h"

#include "gui/widgets/AccessibleReaders.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace kv::a11y {
namespace {

// The application as a screen reader sees it. Qt leaves popup windows out of the application's
// children, so an open menu (a row's context menu, a button's menu) was reached only through the
// focus of one item at a time and could not be read whole. Open menus follow the application's
// other windows here, each a popup menu of named items whose parent is the application, as Qt
// already answers from the menu's side.
class ApplicationWithMenus : public QAccessibleApplication
{
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = openMenus();
        return index - windows < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                                              : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }

private:
    static QList<QMenu*> openMenus()
    {
        QList<QMenu*> menus;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                menus.append(menu);
        }
        return menus;
    }
};

QAccessibleInterface* answerApplication(QObject* object)
{
    return object && object == qApp ? new ApplicationWithMenus : nullptr;
}

} // namespace

void registerApplicationReader()
{
    registerReader(ReaderRank::Application, &answerApplication);
}

} // namespace kv::a11y
