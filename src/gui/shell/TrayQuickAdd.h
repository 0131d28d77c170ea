#pragma once

#include <QFrame>
#include <QObject>
#include <QStackedWidget>

#include <functional>

class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace kv {

class AppStore;
class LedgerFigures;
class QuickAddForm;

// The quick-add form behind the application lock. While the lock check answers true only a
// notice shows: no figure of the document, no field to type into. The form stays as it was, so
// what was typed before is there again once Quorb is unlocked. Checked on every show and on
// updateLocked().
class QuickAddPanel : public QStackedWidget
{
    Q_OBJECT

public:
    static QString lockedText();

    // With the figures cache the window keeps (see QuickAddForm), or without one.
    QuickAddPanel(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);
    explicit QuickAddPanel(AppStore& store, QWidget* parent = nullptr);
    QuickAddForm* form() const { return m_form; }
    // Also the form's own check, so an add that slips through is refused too.
    void setLockedCheck(std::function<bool()> locked);
    bool showsLockedNotice() const;
    void updateLocked();
    // Gives the keyboard to the amount, the form's first field, with its text chosen (to the
    // notice while locked).
    void focusFirstField();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();

    QuickAddForm* m_form;
    QLabel* m_notice;
    std::function<bool()> m_locked;
};

// The 280 × 340 popup that hosts the quick add; closes when the user clicks outside it.
class QuickAddPopup : public QFrame
{
    Q_OBJECT

public:
    QuickAddPopup(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);
    explicit QuickAddPopup(AppStore& store, QWidget* parent = nullptr);
    QuickAddForm* form() const { return m_panel->form(); }
    void setLockedCheck(std::function<bool()> locked) { m_panel->setLockedCheck(std::move(locked)); }
    // Opens under `anchor` (a point in screen coordinates), kept on that screen.
    void popupAt(const QPoint& anchor);

private:
    void setUp();

    QuickAddPanel* m_panel;
};

// The tray item: a click toggles the quick-add popup; its menu opens the window or quits.
class TrayQuickAdd : public QObject
{
    Q_OBJECT

public:
    TrayQuickAdd(AppStore& store, LedgerFigures& figures, const std::function<void()>& showWindow,
                 QObject* parent = nullptr);
    ~TrayQuickAdd() override;

    static bool isAvailable();
    void show();
    void togglePopup();
    QuickAddPopup* popup() const { return m_popup; }

private:
    QuickAddPopup* m_popup;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
};

} // namespace kv
