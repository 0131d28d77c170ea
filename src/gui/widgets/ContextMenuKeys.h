#pragma once

#include <QObject>

class QAbstractItemView;
class QContextMenuEvent;
class QKeyEvent;
class QWidget;

namespace kv {

// The keyboard's way to a context menu: the Menu key and Shift+F10 on a focused card or row send it
// a keyboard QContextMenuEvent at its own place, as a right click sends one at the pointer, so the
// menu opens beside the card rather than wherever the pointer rests. On a list the event goes to
// the viewport at the current row, so the row menu is the current row's. A keyboard event the
// platform sends to a list itself (at the list's middle) is moved to the current row the same way.
//
// A menu opened from the keyboard starts on its first enabled item, as every desktop toolkit opens
// one: a screen reader reads that item at once, where a menu with no active item said nothing
// until the first arrow. A menu opened by the mouse starts with none.
class ContextMenuKeys : public QObject
{
    Q_OBJECT

public:
    // Cards and rows; the filter lives as long as the widget.
    static void install(QWidget* widget);
    // Lists whose rows have a menu (their viewport takes the event).
    static void install(QAbstractItemView* view);

    static bool isMenuKey(const QKeyEvent* event);

    // Every keyboard road to a context menu (the Menu key, Shift+F10, a screen reader's ShowMenu)
    // goes through here: sends `target` a keyboard QContextMenuEvent at `local`, and activates the
    // first enabled item of the menu that opens from it.
    static void openAt(QWidget* target, const QPoint& local, Qt::KeyboardModifiers modifiers = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ContextMenuKeys(QWidget* owner);
    // Sends the owner's target a keyboard context-menu event; false when there is nothing to open.
    bool openFromKeyboard(const QContextMenuEvent* original);

    QWidget* m_owner;
};

} // namespace kv
