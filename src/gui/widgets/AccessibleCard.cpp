#include "gui/widgets/AccessibleCard.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QModelIndex>
#include <QWidget>

namespace kv {
namespace {

constexpr char kEditHookName[] = "kvAccessibleEdit";

// What "Edit" does on a card or a list's row, kept on the widget it belongs to and gone with it.
class EditHook : public QObject
{
public:
    EditHook(QObject* owner, std::function<void(const QModelIndex&)> edit)
        : QObject(owner)
        , m_edit(std::move(edit))
    {
        setObjectName(QLatin1String(kEditHookName));
    }

    static EditHook* of(const QObject* owner)
    {
        return owner ? dynamic_cast<EditHook*>(
                           owner->findChild<QObject*>(QLatin1String(kEditHookName), Qt::FindDirectChildrenOnly))
                     : nullptr;
    }

    // A copy runs: the edit may rebuild what holds the card, and this hook with it.
    std::function<void(const QModelIndex&)> edit() const { return m_edit; }

private:
    std::function<void(const QModelIndex&)> m_edit;
};

// Return on a list's row opens its editor, as the row's menu's Edit and a double click do: the
// keyboard's way to it without the menu.
class ReturnEdits : public QObject
{
public:
    ReturnEdits(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit)
        : QObject(view)
        , m_view(view)
        , m_edit(std::move(edit))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keys in an open cell editor go to the editor, not here.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        const QModelIndex current = m_view->currentIndex();
        // A heading row (a day of the ledger) has nothing to edit.
        if (!current.isValid() || current.data(a11y::RowRole).toInt() == int(QAccessible::Heading))
            return QObject::eventFilter(watched, event);
        // A copy runs: the editor may rebuild what holds the list, and this filter with it.
        const auto edit = m_edit;
        event->accept();
        edit(current);
        return true;
    }

private:
    QAbstractItemView* m_view;
    std::function<void(const QModelIndex&)> m_edit;
};

} // namespace

namespace a11y {

void setEdit(QObject* owner, std::function<void(const QModelIndex&)> edit)
{
    delete EditHook::of(owner);
    new EditHook(owner, std::move(edit));
}

void editOnReturn(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit)
{
    if (view)
        new ReturnEdits(view, std::move(edit));
}

bool offersEdit(const QObject* owner)
{
    return EditHook::of(owner) != nullptr;
}

void runEdit(const QObject* owner, const QModelIndex& index)
{
    if (const EditHook* hook = EditHook::of(owner)) {
        const auto edit = hook->edit();
        edit(index);
    }
}

QString localizedEditAction(const QString& name, bool description)
{
    if (name != editAction())
        return {};
    return description ? QCoreApplication::translate("kv::a11y", "Opens the editor")
                       : QCoreApplication::translate("kv::a11y", "Edit");
}

} // namespace a11y

AccessibleCard::AccessibleCard(QWidget* card, QAccessible::Role role)
    : QAccessibleWidget(card, role)
{
}

QStringList AccessibleCard::actionNames() const
{
    QStringList names;
    if (a11y::offersEdit(widget()) && widget()->isEnabled())
        names << a11y::editAction() << showMenuAction();
    return names + QAccessibleWidget::actionNames();
}

QString AccessibleCard::localizedActionName(const QString& name) const
{
    const QString edit = a11y::localizedEditAction(name, false);
    return edit.isEmpty() ? QAccessibleWidget::localizedActionName(name) : edit;
}

QString AccessibleCard::localizedActionDescription(const QString& name) const
{
    const QString edit = a11y::localizedEditAction(name, true);
    return edit.isEmpty() ? QAccessibleWidget::localizedActionDescription(name) : edit;
}

void AccessibleCard::doAction(const QString& name)
{
    const bool ours = name == a11y::editAction() || name == showMenuAction();
    if (!ours || !a11y::offersEdit(widget())) {
        QAccessibleWidget::doAction(name);
        return;
    }
    if (!widget()->isEnabled())
        return;
    if (name == a11y::editAction()) {
        a11y::runEdit(widget(), QModelIndex());
        return;
    }
    // The Menu key's own event, so the card opens the same menu at the same place.
    ContextMenuKeys::openAt(widget(), widget()->rect().center());
}

} // namespace kv
