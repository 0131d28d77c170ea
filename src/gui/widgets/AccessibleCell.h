#pragma once

#include "gui/widgets/AccessibleLeaf.h"

#include <QAccessibleActionInterface>
#include <QModelIndex>

class QAbstractItemView;

namespace kv::a11y {

// Presses and releases the left button at `local` in `target`, as a user's click there. The press
// may already close what `target` belongs to; the release then goes nowhere.
void clickAt(QWidget* target, const QPoint& local);

// A cell of an item view read as an element of its own (a list's row, a calendar's day): where the
// view shows it, whether it is shown, and a press that is a click on it. The cell says which index
// it reads; it goes invalid with its view or its index.
class AccessibleCell : public AccessibleLeaf, public QAccessibleActionInterface
{
public:
    explicit AccessibleCell(QAbstractItemView* view);

    virtual QModelIndex cellIndex() const = 0;

    bool isValid() const override { return host() && cellIndex().isValid(); }
    QRect rect() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QAbstractItemView* itemView() const;
    // Where the view draws the cell, in the viewport's coordinates.
    QRect shownRect() const;
    // The state of the cell's place: invalid once it is gone, else invisible while the view is
    // hidden or has it scrolled out of sight. The cell adds what it knows of itself.
    QAccessible::State placeState() const;
    // A click at the cell's centre, as on the view.
    void click() const;
};

} // namespace kv::a11y
