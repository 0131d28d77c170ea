#include "gui/widgets/MenuButton.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleReaders.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace kv {
namespace {

// A MenuButton as a screen reader sees it: a button with a menu, whose press and ShowMenu open
// that menu once the reader's call has returned.
class MenuButtonReading : public QAccessibleWidget
{
public:
    explicit MenuButtonReading(MenuButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }

    MenuButton* button() const { return static_cast<MenuButton*>(widget()); }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = button()->text().remove(QLatin1Char('&'));
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = button()->isMenuOpen();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction() << showMenuAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == showMenuAction()) {
            if (button()->isEnabled())
                button()->openMenuLater();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

} // namespace

MenuButton::MenuButton(QWidget* parent)
    : QToolButton(parent)
{
    // Before anything can ask how the button reads.
    a11y::install();
    setPopupMode(QToolButton::InstantPopup);
    // Qt's own handler of a press opens the menu, where there is one; it runs first, so a menu
    // still to be made is made and opened here (a click, Space, click()).
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!menu() && m_make && ensureMenu())
            showMenu();
    });
}

void MenuButton::setMenuFactory(std::function<QMenu*()> make)
{
    m_make = std::move(make);
}

QMenu* MenuButton::ensureMenu()
{
    if (!menu() && m_make)
        setMenu(m_make());
    return menu();
}

bool MenuButton::isMenuOpen() const
{
    return menu() && menu()->isVisible();
}

void MenuButton::openMenuLater()
{
    if (m_opening || isMenuOpen())
        return;
    m_opening = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_opening = false;
            if (!isEnabled() || !isVisible() || isMenuOpen() || !ensureMenu())
                return;
            showMenu();
        },
        Qt::QueuedConnection);
}

void MenuButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat() &&
        ensureMenu()) {
        event->accept();
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

namespace a11y {
namespace {

QAccessibleInterface* answerMenuButton(QObject* object)
{
    auto* button = qobject_cast<MenuButton*>(object);
    return button ? new MenuButtonReading(button) : nullptr;
}

} // namespace

void registerMenuButtonReader()
{
    registerReader(ReaderRank::MenuButton, &answerMenuButton);
}

} // namespace a11y

} // namespace kv
