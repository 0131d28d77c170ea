#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace kv {

class IconLabel;

class BusyIndicator;
class ErrorLine;
class ReturnRouter;

// The frame every sheet is built in: a window-modal dialog with a heading, a body the sheet fills
// (bodyLayout()), an inline error line and a footer with "Cancel" on the left and the primary
// action on the right.
//
// Editors work on a copy of what they edit and write it to the store once, when the primary action
// runs (the sheet connects primaryButton()'s clicked to its save, which ends with accept());
// Cancel, Escape and closing the window drop the copy. A sheet whose controls each act at once
// (the logo sheet) names its primary "Done" and hides Cancel.
//
// Keys: Escape is Cancel. Return runs the primary action, unless the focused field claims Return
// (claimReturn): a tag or person entry runs its own action, a multi-line edit adds a line. The
// primary button has the default look only; it is never pressed behind a field's back.
//
// Focus: the sheet opens with the keyboard on the field the user fills first (setInitialFocus), by
// default the first field of the body in Tab order that takes typing or a choice, so a keyboard or
// screen-reader user starts on the form rather than on Cancel. A sheet that focused a control of
// its own before showing keeps it.
//
// Busy: while setBusy(true) the primary action is disabled and the busy indicator turns in the
// footer. Enable or disable the primary through setPrimaryEnabled, which busy then respects. The
// primary the sheet makes is a WorkingButton: pressed to start the work, it keeps the keyboard
// while it is off for it.
class SheetDialog : public QDialog
{
    Q_OBJECT

public:
    enum class FooterSide
    {
        BeforeCancel, // first in the row, before Cancel (an editor's destructive action)
        Leading,      // after Cancel (a caption such as a running total)
        Trailing,     // before the primary action (secondary buttons)
    };

    SheetDialog(const QString& heading, const QString& primaryText, QWidget* parent = nullptr);
    ~SheetDialog() override;

    // The heading is also the window's title.
    QString heading() const;
    void setHeading(const QString& heading);
    // A symbol before the heading, in the brand colour; none by default.
    void setHeadingSymbol(const QString& symbol);
    // Centred unless set (Qt::AlignLeft lines it up with the body).
    void setHeadingAlignment(Qt::Alignment alignment);
    QLabel* headingLabel() const { return m_heading; }
    // Puts `widget` at the trailing end of the heading's row (a close button beside the title).
    void addHeadingWidget(QWidget* widget);
    // Moves Cancel from the footer's leading end to the trailing end of the heading's row: a sheet
    // whose dismiss button ("Close") sits beside its title. Escape still runs it.
    void moveCancelToHeading();
    // Moves the primary action to the trailing end of the heading's row: a sheet whose controls
    // each act at once and whose one way out, "Done", sits beside its title. It stays the default
    // action: Return outside a field that claims it runs it. A divider then parts that row from the body.
    void movePrimaryToHeading();

    QWidget* body() const { return m_body; }
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }
    // Adds to the body a part that scrolls up and down when `content` is taller than the room the
    // sheet gives it (a form that grows with a longer text or a larger font, a list): a frameless
    // scroll area named `scrollName`, as wide as the body, with `stretch` (see ScrollingPart.h).
    QScrollArea* addScrollingBody(QWidget* content, const QString& scrollName, int stretch = 1);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* primaryButton() const { return m_primary; }
    void setPrimaryText(const QString& text);
    void setPrimaryEnabled(bool enabled);
    bool isPrimaryEnabled() const { return m_primaryEnabled; }
    // Makes another footer button the primary (a sheet whose action changes with its stage): it
    // takes the default look, Return and the busy rule, starting from its own enabled state. The
    // former primary is left as its owner set it.
    void setPrimaryButton(QPushButton* button);
    void addFooterWidget(QWidget* widget, FooterSide side = FooterSide::Trailing);

    // An empty message hides the line.
    void setError(const QString& message);
    QString error() const;
    ErrorLine* errorLine() const { return m_error; }

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    BusyIndicator* busyIndicator() const { return m_busyIndicator; }

    // The control that takes the keyboard when the sheet opens.
    void setInitialFocus(QWidget* field);

    // Return in `field` runs `action` (or, without one, nothing) and never the primary action.
    void claimReturn(QWidget* field, std::function<void()> action = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyPrimaryState();
    QWidget* initialFocus() const;

    IconLabel* m_symbol;
    QLabel* m_heading;
    QHBoxLayout* m_headingRow;
    QWidget* m_headingRule; // the hairline under a title's row that holds "Done"
    QSpacerItem* m_headingLead;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    ErrorLine* m_error;
    QHBoxLayout* m_footer;
    QPushButton* m_cancel;
    BusyIndicator* m_busyIndicator;
    QPushButton* m_primary;
    ReturnRouter* m_router;
    QPointer<QWidget> m_initialFocus;
    int m_beforeCancelCount = 0;
    int m_leadingCount = 0;
    bool m_primaryEnabled = true;
    bool m_busy = false;
};

} // namespace kv
