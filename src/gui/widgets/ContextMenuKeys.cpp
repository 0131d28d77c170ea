#include "gui/widgets/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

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
    const Qt::KeyboardModifiers mods = original ? original->modifiers() : Qt::KeyboardModifiers();
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), mods);
    QApplication::sendEvent(target, &keyboard);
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
    // A list's keyboard event from the platform names the list's middle, not its current row.
    if (event->type() == QEvent::ContextMenu && qobject_cast<QAbstractItemView*>(m_owner)) {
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
