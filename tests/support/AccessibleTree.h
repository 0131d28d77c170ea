#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kv::test {

// Roles a user operates; each needs a name a screen reader can say.
inline bool isInteractiveRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::Table:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

// Calls `visit` for every interface under `root` (itself included) that is not invisible, depth
// first; a hidden widget hides its whole subtree, as it does from a screen reader.
inline void walkAccessible(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
                           int depth = 0)
{
    if (!root || !root->isValid() || depth > 64 || root->state().invisible)
        return;
    visit(root);
    const int count = root->childCount();
    for (int i = 0; i < count; ++i)
        walkAccessible(root->child(i), visit, depth + 1);
}

inline QString describe(QAccessibleInterface* iface)
{
    QString what = QString::number(int(iface->role()), 16);
    if (QObject* object = iface->object()) {
        what += QLatin1Char(' ') + QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            what += QLatin1Char('#') + object->objectName();
    }
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty())
        what += QStringLiteral(" (") + description + QLatin1Char(')');
    return what;
}

// The name a combo box has of its own: its accessible name, else its label's text. On Linux Qt reads
// a combo box by the entry it shows and falls back to this only where that is empty, so a picker
// named by its entry alone says nothing once it has none (no currency chosen, no goals yet).
inline QString ownComboName(QComboBox* combo)
{
    // Qt's reading of any widget, which a combo box's own falls back to.
    struct PlainWidget : QAccessibleWidget
    {
        using QAccessibleWidget::QAccessibleWidget;
        ~PlainWidget() override = default;
    };
    const PlainWidget plain(combo, QAccessible::ComboBox);
    return plain.text(QAccessible::Name);
}

// Every shown interactive control under `widget` whose accessible name is empty, a combo box also
// where only its current entry names it.
inline QStringList unnamedControls(QWidget* widget)
{
    QStringList found;
    walkAccessible(QAccessible::queryAccessibleInterface(widget), [&](QAccessibleInterface* iface) {
        if (!isInteractiveRole(iface->role()))
            return;
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            found.append(describe(iface));
        else if (auto* combo = qobject_cast<QComboBox*>(iface->object());
                 combo && iface->role() == QAccessible::ComboBox && ownComboName(combo).trimmed().isEmpty())
            found.append(describe(iface) + QStringLiteral(" named by its entry only"));
    });
    return found;
}

// Every shown element under `widget` (itself included) that tells a screen reader it holds the
// keyboard focus: one at most, the control that has it, or the reader announces the others too.
inline QStringList focusedElements(QWidget* widget)
{
    QStringList found;
    walkAccessible(QAccessible::queryAccessibleInterface(widget), [&](QAccessibleInterface* iface) {
        if (iface->state().focused)
            found.append(describe(iface));
    });
    return found;
}

// Every shown interactive control under `widget`, for checks that the walk saw something.
inline int countControls(QWidget* widget)
{
    int count = 0;
    walkAccessible(QAccessible::queryAccessibleInterface(widget), [&](QAccessibleInterface* iface) {
        if (isInteractiveRole(iface->role()))
            ++count;
    });
    return count;
}

} // namespace kv::test
