#include "gui/widgets/WhenNoSheetIsOpen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kv {
namespace {

// What the user works in now, over `anchor`'s window: a modal sheet or alert, an open menu, or
// another window of ours that has the keyboard. Null when that window is free (or when the program
// is not the active one: nothing of ours then takes keys the user types elsewhere).
QWidget* openOverTheWindow(const QWidget* anchor)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    // A window that went without handing the keyboard back (a closed menu, where no window
    // manager activates the one beneath) holds nothing.
    QWidget* active = QApplication::activeWindow();
    if (active && active != anchor->window() && active->isVisible())
        return active;
    return nullptr;
}

// Waits for the user to leave what they work in: its hiding, its end, or the keyboard moving to
// another window each bring a look once the event loop has settled the change.
class SheetWait : public QObject
{
public:
    SheetWait(QWidget* anchor, std::function<void()> show)
        : QObject(anchor)
        , m_anchor(anchor)
        , m_show(std::move(show))
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &SheetWait::lookSoon);
    }

    void look()
    {
        m_lookPending = false;
        QWidget* open = openOverTheWindow(m_anchor);
        if (!open) {
            std::function<void()> show = std::move(m_show);
            deleteLater();
            // Gone from the event loop's view first: `show` may open a sheet of its own.
            disconnect();
            if (show)
                show();
            return;
        }
        if (open != m_watched) {
            if (m_watched)
                m_watched->removeEventFilter(this);
            m_watched = open;
            open->installEventFilter(this);
            connect(open, &QObject::destroyed, this, &SheetWait::lookSoon);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
            lookSoon();
        return QObject::eventFilter(watched, event);
    }

private:
    void lookSoon()
    {
        if (m_lookPending)
            return;
        m_lookPending = true;
        QTimer::singleShot(0, this, &SheetWait::look);
    }

    QWidget* m_anchor;
    std::function<void()> m_show;
    QPointer<QWidget> m_watched;
    bool m_lookPending = false;
};

} // namespace

void whenNoSheetIsOpen(QWidget* anchor, std::function<void()> show)
{
    if (!anchor || !show)
        return;
    if (!openOverTheWindow(anchor)) {
        show();
        return;
    }
    auto* wait = new SheetWait(anchor, std::move(show));
    wait->look();
}

} // namespace kv
