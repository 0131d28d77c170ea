#include "gui/widgets/AccessibleEventSieve.h"

#include "gui/widgets/Announcements.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kv::a11y {
namespace {

// The widgets on screen now, as their own show and hide events say. Qt sends a widget its show event
// just before it tells the bus of it, and a parent shown with its children gets its own after theirs:
// a widget whose parent is not in here yet is being shown with that parent.
class OnScreen : public QObject
{
public:
    OnScreen()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible())
                m_widgets.insert(widget);
        }
        qApp->installEventFilter(this);
    }

    bool contains(const QObject* widget) const { return m_widgets.contains(widget); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched->isWidgetType())
                m_widgets.insert(watched);
            break;
        case QEvent::Hide:
        case QEvent::Destroy:
            m_widgets.remove(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QSet<const QObject*> m_widgets;
};

OnScreen* s_onScreen = nullptr;
QAccessible::UpdateHandler s_next = nullptr;

void sieve(QAccessibleEvent* event);

// Hands the event on to what would have had it without the sieve: a handler installed before, else
// Qt's bridge, reached by calling Qt again with the sieve out of the way.
void pass(QAccessibleEvent* event)
{
    if (s_next) {
        s_next(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&sieve);
}

// The widget an event is about: its object, or for a part a widget draws itself (a painted line, a
// list's row), which has no object of its own, the widget it hangs under.
QWidget* widgetOf(QAccessibleEvent* event)
{
    if (QObject* object = event->object())
        return qobject_cast<QWidget*>(object);
    QAccessibleInterface* part = event->accessibleInterface();
    QAccessibleInterface* host = part ? part->parent() : nullptr;
    return host ? qobject_cast<QWidget*>(host->object()) : nullptr;
}

// A window told active again with no deactivation told between, or told active as a menu opens
// over it or closes: Qt tells the main window active each time, and Orca took a window told active
// that is not the one it reads (the menu it was in) for the user's switch to it, and said "Quorb
// frame." over the menu's item or the row the keyboard came back to. A menu belongs to the window
// it opens over; the keyboard never left that window.
bool newsOfActivation(QAccessibleEvent* event)
{
    static QPointer<QObject> toldActive;
    static QPointer<QWidget> underMenu;
    QAccessibleInterface* window = event->accessibleInterface();
    // Only a window is told active on the bus (a menu's own activation goes nowhere).
    if (!window || window->role() != QAccessible::Window)
        return true;
    QObject* object = window->object();
    const bool active = window->state().active;
    if (active && QApplication::activePopupWidget()) {
        underMenu = QApplication::activeWindow();
        return false;
    }
    if (object && object == underMenu) {
        underMenu = nullptr;
        if (active)
            return false;
    }
    if (active && object && object == toldActive)
        return false;
    if (active)
        toldActive = object;
    else if (object == toldActive)
        toldActive = nullptr;
    return true;
}

bool wanted(QAccessibleEvent* event)
{
    QWidget* widget = widgetOf(event);
    switch (event->type()) {
    case QAccessible::ObjectShow:
        // Told for the widget shown, not for each widget shown inside it.
        return !widget || widget->isWindow() || s_onScreen->contains(widget->parentWidget()) ||
               isPresentedAsNotification(widget);
    case QAccessible::ObjectHide:
        // Told for the widget hidden itself; its children are hidden through it.
        return !widget || widget->isWindow() || widget->isHidden();
    case QAccessible::TableModelChanged:
        // Qt has already kept a table's own books for it before the sieve saw it, and would keep them
        // again if the event went round a second time; this version's bridge tells nothing of it.
        return false;
    case QAccessible::StateChanged:
        if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
            return newsOfActivation(event);
        return !widget || widget->testAttribute(Qt::WA_WState_Created);
    case QAccessible::Focus:
    case QAccessible::ObjectDestroyed:
        return true;
    default:
        // A widget never on screen: nothing can have read what changed.
        return !widget || widget->testAttribute(Qt::WA_WState_Created);
    }
}

// Messages shown this turn that are told once the turn's keyboard move has been (isToldAfterTheKeyboard).
QList<QPointer<QWidget>>& held()
{
    static QList<QPointer<QWidget>> messages;
    return messages;
}

void hold(QWidget* message)
{
    if (!held().isEmpty()) {
        if (!held().contains(message))
            held().append(message);
        return;
    }
    held().append(message);
    QTimer::singleShot(0, qApp, [] {
        const QList<QPointer<QWidget>> messages = std::exchange(held(), {});
        for (const QPointer<QWidget>& message : messages) {
            if (!message || !message->isVisible())
                continue;
            QAccessibleEvent shown(message.data(), QAccessible::ObjectShow);
            pass(&shown);
        }
    });
}

void sieve(QAccessibleEvent* event)
{
    if (!wanted(event))
        return;
    if (event->type() == QAccessible::ObjectShow) {
        auto* widget = qobject_cast<QWidget*>(event->object());
        if (widget && isToldAfterTheKeyboard(widget)) {
            hold(widget);
            return;
        }
    }
    pass(event);
}

} // namespace

void sieveEvents()
{
    static const bool installed = [] {
        s_onScreen = new OnScreen;
        s_onScreen->setParent(qApp);
        s_next = QAccessible::installUpdateHandler(&sieve);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace kv::a11y
