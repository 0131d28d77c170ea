#include "gui/widgets/AccessibleFieldParts.h"

#include "gui/widgets/AccessibleReaders.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace kv::a11y {
namespace {

class ClearButton : public QAccessibleWidget
{
public:
    explicit ClearButton(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = QStringLiteral("Clear");
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!holdsText())
            state.invisible = true;
        return state;
    }

    QStringList actionNames() const override { return holdsText() ? QStringList{pressAction()} : QStringList(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && holdsText())
            static_cast<QToolButton*>(widget())->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool holdsText() const
    {
        const auto* field = qobject_cast<const QLineEdit*>(widget()->parentWidget());
        return field && !field->text().isEmpty();
    }
};

} // namespace

bool isComboList(const QAbstractItemView* view)
{
    // The list sits in the popup's frame, which the box parents (and the box parents the list
    // itself while the frame is being made). The box is not asked for its list: asked while it
    // makes the frame, it would make another.
    const QWidget* parent = view ? view->parentWidget() : nullptr;
    if (!parent)
        return false;
    if (qobject_cast<const QComboBox*>(parent))
        return true;
    return parent->isWindow() && qobject_cast<const QComboBox*>(parent->parentWidget());
}

namespace {

QAccessibleInterface* answerClearButton(QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    const auto* field = button ? qobject_cast<const QLineEdit*>(button->parentWidget()) : nullptr;
    if (!field || !field->isClearButtonEnabled())
        return nullptr;
    // Qt's clear action is the one side action of the field that it adds itself.
    const QAction* action = button->defaultAction();
    if (!action || !action->objectName().contains(QLatin1String("clear")))
        return nullptr;
    return new ClearButton(button);
}

} // namespace

void registerFieldPartReaders()
{
    registerReader(ReaderRank::FieldPart, &answerClearButton);
}

} // namespace kv::a11y
