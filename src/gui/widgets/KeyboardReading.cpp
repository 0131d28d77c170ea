#include "gui/widgets/KeyboardReading.h"

#include "gui/widgets/Announcements.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace kv::a11y {
namespace {

constexpr char kToldProperty[] = "kvTellsKeyedChoice";
constexpr char kRowOnArrivalProperty[] = "kvTellsCurrentRowOnArrival";

class KeyboardReading : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (QAccessible::isActive())
                reportCursor(watched);
            break;
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // Each key or turn of the wheel is judged on its own: one that a box passed on to
            // its parent leaves it unmarked again.
            m_keyed = QAccessible::isActive() ? closedBox(watched) : nullptr;
            if (m_keyed)
                tellChoices(m_keyed);
            break;
        case QEvent::MouseButtonPress:
            m_keyed = nullptr;
            break;
        case QEvent::FocusIn:
            // A click tells the row it lands on itself.
            if (QAccessible::isActive() && watched->property(kRowOnArrivalProperty).toBool() &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                tellCurrentRowLater(static_cast<QAbstractItemView*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Qt reports a field's cursor only when it moves, and Tab selects the field's text (an empty
    // one too) as it arrives, before Qt tells the focus: a field whose cursor was never reported
    // reported it then, ahead of the focus. Reported while the field is shown and away from the
    // keyboard, it is old news by the time the keyboard comes.
    static void reportCursor(QObject* watched)
    {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || field->hasFocus() || field->hasSelectedText())
            return;
        field->setCursorPosition(field->cursorPosition());
    }

    // Qt tells the list focused once its own focus-in work is done, after this event: the row is
    // told after that, so it is what the reader reads last.
    void tellCurrentRowLater(QAbstractItemView* view)
    {
        QMetaObject::invokeMethod(
            this,
            [view = QPointer<QAbstractItemView>(view)] {
                if (!view || !view->hasFocus() || !QAccessible::isActive())
                    return;
                QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
                QAccessibleInterface* row = list ? list->focusChild() : nullptr;
                if (!row)
                    return;
                QAccessibleEvent focus(view.data(), QAccessible::Focus);
                focus.setChild(list->indexOfChild(row));
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
    }

    static QComboBox* closedBox(QObject* watched)
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (!box || box->isEditable() || !box->hasFocus() || box->view()->isVisible())
            return nullptr;
        return box;
    }

    // A box says a choice its keys made, not one made in its open list: the list reads its own
    // rows, and the box is read whole as the keyboard comes back to it.
    void tellChoices(QComboBox* box)
    {
        if (box->property(kToldProperty).toBool())
            return;
        box->setProperty(kToldProperty, true);
        connect(box, &QComboBox::activated, this, [this, box] {
            if (m_keyed == box && box->hasFocus() && !box->view()->isVisible())
                announce(box, box->currentText());
        });
    }

    QPointer<QComboBox> m_keyed;
};

} // namespace

void watchKeyboard()
{
    static const bool watching = [] {
        qApp->installEventFilter(new KeyboardReading(qApp));
        return true;
    }();
    Q_UNUSED(watching);
}

void tellCurrentRowOnArrival(QAbstractItemView* view)
{
    watchKeyboard();
    view->setProperty(kRowOnArrivalProperty, true);
}

} // namespace kv::a11y
