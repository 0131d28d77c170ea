#include "gui/widgets/CardActions.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ContextMenuKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace kv {

CardActions::CardActions(QWidget* card, Setup setup)
    : QObject(card)
    , m_card(card)
    , m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("cardActions"));
}

void CardActions::install(QWidget* card, Setup setup)
{
    card->setFocusPolicy(setup.focus);
    card->setContextMenuPolicy(Qt::DefaultContextMenu);
    // A group, as Qt would otherwise read a frame as a window of its own; the reader's actions do
    // what the menu's Edit and the Menu key do.
    a11y::setRole(card, QAccessible::Grouping);
    a11y::offerEditAndMenu(card, setup.edit);
    card->installEventFilter(new CardActions(card, std::move(setup)));
    // Installed last, so it sees the card's events first: a keyboard menu event of the platform's
    // own reaches the menu through it, as the Menu key's does.
    ContextMenuKeys::install(card);
}

QMenu* CardActions::menuOnce(QWidget* card, const QString& objectName, const QList<Item>& items)
{
    auto* menu = new QMenu(card);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item& item : items) {
        QAction* action = menu->addAction(item.icon, item.text);
        action->setObjectName(item.objectName);
        connect(action, &QAction::triggered, card, item.run);
    }
    return menu;
}

bool CardActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && takes(event)) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool CardActions::takes(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Only the card's own: a control of the card passes on the Return it leaves (a field's, a
        // button's), and that one is the control's.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && focus != m_card && m_card->isAncestorOf(focus))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (!m_setup.doubleClickEdits || static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        break;
    case QEvent::ContextMenu:
        if (QMenu* menu = m_setup.menu()) {
            menu->popup(static_cast<const QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    default:
        return false;
    }
    // A copy runs: the editor's opening may rebuild what holds the card, and this piece with it.
    const std::function<void()> edit = m_setup.edit;
    edit();
    return true;
}

} // namespace kv
