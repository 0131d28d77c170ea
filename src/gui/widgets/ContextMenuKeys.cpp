#include "gui/widgets/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace kv {

ContextMenuKeys::ContextMenuKeys(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    owner->installEventFilter(this);
}

void ContextMenuKeys::install(QWidget* widget)
{
    if (widget && !widget->findChild<ContextMenuKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new ContextMenuKeys(widget);
}

void ContextMenuKeys::install(QAbstractItemView* view)
{
    install(static_cast<QWidget*>(view));
}

bool ContextMenuKeys::isMenuKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Menu)
        return mods == Qt::NoModifier;
    return event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
}

namespace {

// The keyboard event openAt is delivering, which the filters let through to the menu's owner.
bool s_delivering = false;

void startOnFirstItem(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    const auto first = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
        return action->isVisible() && action->isEnabled() && !action->isSeparator();
    });
    if (first != actions.cend())
        menu->setActiveAction(*first);
}

} // namespace

void ContextMenuKeys::openAt(QWidget* target, const QPoint& local, Qt::KeyboardModifiers modifiers)
{
    const QWidget* before = QApplication::activePopupWidget();
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, local, target->mapToGlobal(local), modifiers);
    const bool outer = s_delivering;
    s_delivering = true;
    QApplication::sendEvent(target, &keyboard);
    s_delivering = outer;
    // Every menu of the program opens with popup(), so the one the event opened is up by now.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu && menu != before && menu->isVisible())
        startOnFirstItem(menu);
}

bool ContextMenuKeys::openFromKeyboard(const QContextMenuEvent* original)
{
    QWidget* target = m_owner;
    QPoint at = m_owner->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(m_owner)) {
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return false;
        view->scrollTo(current);
        target = view->viewport();
        // The row's middle, held inside the visible part of the viewport.
        const QRect row = view->visualRect(current).intersected(target->rect());
        if (row.isEmpty())
            return false;
        at = row.center();
    }
    openAt(target, at, original ? original->modifiers() : Qt::KeyboardModifiers());
    return true;
}

bool ContextMenuKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_owner)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && isMenuKey(static_cast<QKeyEvent*>(event))) {
        openFromKeyboard(nullptr);
        event->accept();
        return true;
    }
    // A keyboard event from the platform (a key it maps to the menu itself) goes the same road: a
    // list's names the list's middle, not its current row, and either opens its menu on nothing.
    if (event->type() == QEvent::ContextMenu && !s_delivering) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Keyboard) {
            openFromKeyboard(menu);
            menu->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
