/*
 * An inline error label that starts hidden. setMessage either announces a newly arrived message or
 * just shows or hides the line to match its text.
 */
#include "gui/widgets/ErrorLine.h"

#include "gui/widgets/Announcements.h"
#include "gui/widgets/Theme.h"

namespace kv {

ErrorLine::ErrorLine(QWidget* parent)
    : QLabel(parent)
{
    a11y::presentAsNotification(this);
    // An error most often comes as the keyboard leaves the field it refuses.
    a11y::tellAfterTheKeyboard(this);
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
    // Only a non-empty message that differs from the current text is announced; a repeated or
    // empty message skips the announcement and only sets visibility.
    const bool fresh = !message.isEmpty() && message != text();
    setText(message);
    if (fresh)
        a11y::announce(this);
    else
        setVisible(!message.isEmpty());
}

} // namespace kv
