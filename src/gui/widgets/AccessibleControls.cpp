#include "gui/widgets/AccessibleControls.h"

#include "gui/widgets/AccessibleCell.h"
#include "gui/widgets/AccessibleProperties.h"
#include "gui/widgets/AccessibleReaders.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QRadioButton>

namespace kv::a11y {
namespace {

// A control whose press (and toggle) action is a click. The role is read on every call, so a
// control that stops acting on clicks loses its actions at once.
class ClickedControl : public QAccessibleWidget
{
public:
    explicit ClickedControl(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(marks::kClick);
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Client;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty()) {
            if (const QAbstractButton* button = asButton())
                text = QString(button->text()).remove(QLatin1Char('&'));
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QAbstractButton* button = asButton()) {
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
            state.pressed = button->isDown();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (clicks()) {
            names.append(pressAction());
            if (const QAbstractButton* button = asButton(); button && button->isCheckable())
                names.append(toggleAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!clicks())
            return;
        if (QAbstractButton* button = asButton()) {
            button->click();
            return;
        }
        clickAt(widget(), widget()->rect().center());
    }

private:
    QAbstractButton* asButton() const { return qobject_cast<QAbstractButton*>(widget()); }
    bool clicks() const { return widget()->property(marks::kClick).isValid() && widget()->isEnabled(); }
};

QAccessible::Role checkableRole(const QAbstractButton* button)
{
    if (qobject_cast<const QCheckBox*>(button))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(button))
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

QAccessibleInterface* answerClick(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(marks::kClick).isValid())
        return new ClickedControl(widget);
    // Qt's toggle action on a check box, radio or toggle button flips its state without a click,
    // so an owner that acts on clicked() never hears of it and the data stays as it was.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
        widget->setProperty(marks::kClick, static_cast<int>(checkableRole(button)));
        return new ClickedControl(widget);
    }
    return nullptr;
}

} // namespace

void registerControlReaders()
{
    registerReader(ReaderRank::Click, &answerClick);
}

} // namespace kv::a11y
