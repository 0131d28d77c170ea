#pragma once

#include "gui/widgets/WorkingButton.h"

#include <QIcon>

namespace kv {

class BusyIndicator;

// A push button whose label gives way to the busy indicator while its work runs (Fetch, AI
// Categorize). It keeps its width and, for screen readers, its name, with "Busy" as the
// description, and a screen reader hears "Done" when the work ends. Whether it is enabled meanwhile
// is the caller's choice; the label is set once, not while busy.
//
// Disabled while busy (after setBusy(true)), it keeps the keyboard focus, as a WorkingButton does.
class BusyButton : public WorkingButton
{
    Q_OBJECT

public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);
    BusyButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    // Ends the busy state without "Done": the work's own message says how it ended (a count read
    // out, an alert), or the user cancelled it.
    void endBusySaidElsewhere();

private:
    void setBusy(bool busy, bool sayDone);
    // Made on first use; hidden while idle.
    BusyIndicator* indicator();

    BusyIndicator* m_indicator = nullptr;
    bool m_busy = false;
    // What the idle button showed and was called, put back when the work ends.
    QString m_text;
    QIcon m_icon;
    QString m_name;
    QString m_description;
};

} // namespace kv
