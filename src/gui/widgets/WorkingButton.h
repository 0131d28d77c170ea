#pragma once

#include <QPushButton>

namespace kv {

// A push button that keeps the keyboard focus while it is off for the work it started (Import,
// Sync, Try Again): Qt hands the focus of a control being disabled to the next one in the chain,
// often the page itself, and the user who pressed the button would be left on an element without
// a name, far from where the answer comes, and no longer on the button when the work ends. Tab
// still moves on from it; hidden, it lets the focus go as any control does.
//
// Whether it is on is its owner's to say: mark it working before turning it off.
class WorkingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    void setWorking(bool working) { m_working = working; }

    // Takes the keyboard from `leaving` where it holds it (the focus is `leaving` or inside it): a
    // button shown in place of one about to be hidden (the row of buttons that replaces another),
    // also while this one is off for its work. Call it once this button shows and before
    // `leaving` is hidden.
    void takeFocusFrom(QWidget* leaving);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    bool m_working = false;
};

} // namespace kv
