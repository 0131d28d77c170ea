#include "gui/widgets/ErrorLine.h"

#include "gui/widgets/Theme.h"

#include <QAccessible>

namespace kv {

ErrorLine::ErrorLine(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("errorLine"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(Theme::font(Theme::TextStyle::Caption));
    Theme::setTextColor(this, Theme::red());
    setAccessibleDescription(QStringLiteral("Error"));
    hide();
}

void ErrorLine::setMessage(const QString& message)
{
    const bool fresh = !message.isEmpty() && message != text();
    setText(message);
    setVisible(!message.isEmpty());
    if (fresh) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

} // namespace kv
