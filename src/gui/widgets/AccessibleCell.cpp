/*
 * Turns the index a cell reports into the rect its item view draws it at, mapped to global
 * coordinates, a state saying whether that place is gone or out of sight, and a click sent to that
 * rect's centre; derived cells supply cellIndex and add their own text and state.
 */
#include "gui/widgets/AccessibleCell.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace kv::a11y {

void clickAt(QWidget* target, const QPoint& local)
{
    // The press may delete the target; the QPointer goes null then and the release is skipped.
    const QPointer<QWidget> guard = target;
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (!guard)
        return;
    // The release reports no buttons held, as the left button has just come up.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

AccessibleCell::AccessibleCell(QAbstractItemView* view)
    : AccessibleLeaf(view)
{
}

QAbstractItemView* AccessibleCell::itemView() const
{
    return static_cast<QAbstractItemView*>(host());
}

QRect AccessibleCell::shownRect() const
{
    return itemView()->visualRect(cellIndex());
}

QRect AccessibleCell::rect() const
{
    if (!isValid())
        return {};
    const QRect shown = shownRect();
    // visualRect is in the viewport's coordinates, so the viewport maps it, not the view.
    return QRect(itemView()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State AccessibleCell::placeState() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    if (!itemView()->isVisible() || !shownRect().intersects(itemView()->viewport()->rect()))
        state.invisible = true;
    return state;
}

void* AccessibleCell::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered; any other type gives null.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void AccessibleCell::click() const
{
    // Item views take mouse input on their viewport, so the click goes there.
    clickAt(itemView()->viewport(), shownRect().center());
}

} // namespace kv::a11y
