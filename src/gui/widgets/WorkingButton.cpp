#include "gui/widgets/WorkingButton.h"

namespace kv {

bool WorkingButton::focusNextPrevChild(bool next)
{
    // Asked by Qt as the button is disabled with the focus on it: the focus stays. Tab itself goes
    // to the window, which moves on from here, and a hidden button lets it go.
    if (m_working && !isEnabled() && isVisible() && window()->focusWidget() == this)
        return true;
    return QPushButton::focusNextPrevChild(next);
}

void WorkingButton::takeFocusFrom(QWidget* leaving)
{
    QWidget* focus = window()->focusWidget();
    if (!leaving || !focus || !(focus == leaving || leaving->isAncestorOf(focus)) || !isVisibleTo(window()))
        return;
    // Qt gives the focus only to a control that is on; one off for its work keeps it once it is off
    // again.
    const bool off = !isEnabled();
    if (off)
        setEnabled(true);
    setFocus(Qt::OtherFocusReason);
    if (off)
        setEnabled(false);
}

} // namespace kv
