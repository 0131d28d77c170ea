#pragma once

#include <QToolButton>

#include <functional>

class QAccessibleInterface;
class QMenu;

namespace kv {

// A button that opens a menu under itself ("Import / Export", a card's "…"). A click and Space
// open it as Qt's tool button does, and so does Return, which Qt's leaves alone. A screen reader's
// press (or its ShowMenu) returns at once and
// the menu opens afterwards: Qt runs a button's menu in an event loop of its own, so a menu opened
// inside the press would keep the reader's call waiting until the menu closed (and Qt 6.4 offers a
// reader no working action on such a button at all). A press while the menu is open, or about to
// open, opens no second one. The button is read as a button with a menu, expanded while it is open.
class MenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

    // The menu is made by `make` the first time it is needed (a grid of cards then costs no menus
    // until one is opened); the button keeps it from then on. A menu given with setMenu() needs none.
    void setMenuFactory(std::function<QMenu*()> make);
    // The menu, made now where it was not yet.
    QMenu* ensureMenu();
    // Opens the menu once the event being handled is over; nothing while it is open or on its way.
    void openMenuLater();
    bool isMenuOpen() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QMenu*()> m_make;
    bool m_opening = false;
};

namespace a11y {

// The reading of a MenuButton, registered with the kit's readers.
void registerMenuButtonReader();

} // namespace a11y

} // namespace kv
