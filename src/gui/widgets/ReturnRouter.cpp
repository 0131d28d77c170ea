#include "gui/widgets/ReturnRouter.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace kv {

ReturnRouter::ReturnRouter(QWidget* scope)
    : QObject(scope)
    , m_scope(scope)
{
    // A key a child leaves unhandled travels up to the scope, where this filter sees it before the
    // scope's own handler (a dialog's default button) does.
    scope->installEventFilter(this);
}

void ReturnRouter::setDefaultButton(QAbstractButton* button)
{
    QPointer<QAbstractButton> target(button);
    setDefaultAction([target] {
        if (target && target->isEnabled() && target->isVisible())
            target->click();
    });
}

void ReturnRouter::claim(QWidget* field, std::function<void()> action)
{
    if (!field)
        return;
    if (!m_claims.contains(field)) {
        field->installEventFilter(this);
        connect(field, &QObject::destroyed, this, [this](QObject* gone) { m_claims.remove(gone); });
    }
    m_claims[field] = std::move(action);
}

void ReturnRouter::release(QWidget* field)
{
    if (m_claims.remove(field) > 0)
        field->removeEventFilter(this);
}

bool ReturnRouter::isReturn(const QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier;
}

bool ReturnRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isReturn(static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);

    if (watched != m_scope) {
        // A claimed field: its own action, or nothing; the key goes no further either way.
        const auto claim = m_claims.constFind(watched);
        if (claim == m_claims.constEnd())
            return QObject::eventFilter(watched, event);
        const std::function<void()> action = *claim;
        if (action)
            action();
        return true;
    }
    if (m_default) {
        // A copy: the action may close the scope and with it this router.
        const std::function<void()> action = m_default;
        action();
    }
    return true;
}

} // namespace kv
