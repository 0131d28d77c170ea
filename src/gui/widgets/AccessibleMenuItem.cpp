/*
 * Qt asks the registered readers for a reading of a QAction, and answerMenuItem answers with a
 * MenuItemReading for each action that a menu or the menu bar holds. The reading keeps only the
 * action and looks up its owner through ownerOf on every call, so the same reading follows the
 * action to whichever menu is open at that moment. Its name and accelerator come from the action's
 * text, with the mnemonic found by mnemonicIndex. Its rect is the owner's geometry for the action,
 * mapped to the screen. A press closes the open popups through closeOpenMenus and queues the
 * trigger.
 */
#include "gui/widgets/AccessibleMenuItem.h"

#include "gui/widgets/AccessibleReaders.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

namespace kv::a11y {
namespace {

// Where an item is read: the open menu that holds it, else the first menu or menu bar that does.
QWidget* ownerOf(const QAction* action)
{
    // The first hidden menu or bar in the order of association, returned only if no holder is
    // visible.
    QWidget* first = nullptr;
    for (QObject* object : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        // Other holders of the action, such as a tool button, are skipped; a non-widget object
        // casts to null and is skipped too.
        if (!qobject_cast<QMenu*>(widget) && !qobject_cast<QMenuBar*>(widget))
            continue;
        if (widget->isVisible())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

// The place of the mnemonic's "&" in a menu text ("&File"), skipping an escaped "&&"; -1 if none.
qsizetype mnemonicIndex(const QString& text)
{
    // Stops one short of the end, so a lone trailing "&" marks nothing and gives -1. For "Save &&
    // &Close" the pair at 5 is skipped and 8 is returned.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return i;
        // Steps past the second "&" of an escaped pair, so it is not taken as the start of a
        // mnemonic.
        ++i;
    }
    return -1;
}

QString shownText(const QString& text)
{
    QString shown = text;
    // The mnemonic's "&" is removed before the pairs are unescaped, so "Save && &Close" becomes
    // "Save & Close".
    if (const qsizetype at = mnemonicIndex(shown); at >= 0)
        shown.remove(at, 1);
    return shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The open menus, the innermost first, as a click on an item closes them.
void closeOpenMenus()
{
    // Each hide takes one menu off the stack of popups; the bound only guards against one that
    // would not leave.
    for (int guard = 0; guard < 32; ++guard) {
        // A popup that is not a QMenu casts to null and ends the loop, and it stays open.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->hide();
    }
}

class MenuItemReading : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemReading(QAction* action)
        : m_action(action)
    {
    }

    // Goes false once no menu or bar holds the action, and also once the action is destroyed,
    // because the QPointer then reads null.
    bool isValid() const override { return owner() != nullptr; }
    QObject* object() const override { return m_action; }

    QWindow* window() const override
    {
        QWidget* own = owner();
        return own ? own->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }

    // The submenu is the item's only child, so a reader walks from the item into its menu.
    int childCount() const override { return submenu() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as the submenu's rect is.
        QAccessibleInterface* menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!m_action)
            return {};
        switch (type) {
        case QAccessible::Name:
            return shownText(m_action->text());
        case QAccessible::Accelerator: {
            // An explicit shortcut wins over the mnemonic. Without one, "&File" gives Alt's native
            // name followed by "F".
            if (const QKeySequence key = m_action->shortcut(); !key.isEmpty())
                return key.toString();
            const QString text = m_action->text();
            const qsizetype at = mnemonicIndex(text);
            return at < 0 ? QString() : QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + text.at(at + 1);
        }
        default:
            return {};
        }
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QWidget* own = owner();
        QRect area;
        if (auto* menu = qobject_cast<QMenu*>(own))
            area = menu->actionGeometry(m_action);
        else if (auto* bar = qobject_cast<QMenuBar*>(own))
            area = bar->actionGeometry(m_action);
        // actionGeometry is relative to the owner, so it is shifted by the owner's screen origin.
        // With no owner the rect is empty.
        return own ? area.translated(own->mapToGlobal(QPoint(0, 0))) : QRect();
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* own = owner();
        // With no action or no owner, only invalid is set and every other flag keeps its default.
        if (!m_action || !own) {
            state.invalid = true;
            return state;
        }
        // An item in a closed menu reads hidden even though its owner still exists.
        if (!own->isVisible() || !m_action->isVisible())
            state.invisible = true;
        if (auto* menu = qobject_cast<QMenu*>(own))
            state.focused = menu->activeAction() == m_action;
        else if (auto* bar = qobject_cast<QMenuBar*>(own))
            state.focused = bar->activeAction() == m_action;
        if (own->style()->styleHint(QStyle::SH_Menu_MouseTracking))
            state.hotTracked = true;
        // A separator reads disabled and offers no action, so nothing can press it.
        if (m_action->isSeparator() || !m_action->isEnabled())
            state.disabled = true;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = submenu() != nullptr;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        // Each item offers one action: an item with a submenu offers ShowMenu, any other item
        // offers Press.
        return {submenu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& name) override
    {
        QAction* action = m_action;
        if (!action || !action->isEnabled())
            return;
        // Press does nothing on an item with a submenu, and ShowMenu does nothing on an item
        // without one.
        if (name == pressAction() && !submenu()) {
            // Menus are closed only when the owner is an open QMenu; a press on a menu bar item
            // leaves the popups as they are.
            if (auto* menu = qobject_cast<QMenu*>(owner()); menu && menu->isVisible())
                closeOpenMenus();
            // After the reader's call has returned: an item that opens a dialog would keep it
            // waiting until the dialog closed.
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        } else if (name == showMenuAction() && submenu()) {
            // ShowMenu toggles: an open submenu is hidden; otherwise the item is made the active
            // action of its bar or menu.
            if (submenu()->isVisible())
                submenu()->hide();
            else if (auto* bar = qobject_cast<QMenuBar*>(owner()))
                bar->setActiveAction(action);
            else if (auto* menu = qobject_cast<QMenu*>(owner()))
                menu->setActiveAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QWidget* owner() const { return m_action ? ownerOf(m_action) : nullptr; }
    QMenu* submenu() const { return m_action ? m_action->menu() : nullptr; }

    QPointer<QAction> m_action;
};

// An action held by no menu or bar gets no answer here, and the next reader by rank is asked.
QAccessibleInterface* answerMenuItem(QObject* object)
{
    // Qt asks for a menu's items by their actions before it makes its own reading of them.
    auto* action = qobject_cast<QAction*>(object);
    return action && ownerOf(action) ? new MenuItemReading(action) : nullptr;
}

} // namespace

void registerMenuItemReader()
{
    registerReader(ReaderRank::MenuItem, &answerMenuItem);
}

} // namespace kv::a11y
