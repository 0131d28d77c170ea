#pragma once

#include <QFrame>
#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace kv {

class AppStore;
class MenuBarQuickAdd;

// The 280 × 340 popup that hosts the quick add; closes when the user clicks outside it.
class QuickAddPopup : public QFrame
{
    Q_OBJECT

public:
    explicit QuickAddPopup(AppStore& store, QWidget* parent = nullptr);
    MenuBarQuickAdd* form() const { return m_form; }
    // Opens under `anchor` (a point in screen coordinates), kept on that screen.
    void popupAt(const QPoint& anchor);

private:
    MenuBarQuickAdd* m_form;
};

// The tray item: a click toggles the quick-add popup; its menu opens the window or quits.
class TrayQuickAdd : public QObject
{
    Q_OBJECT

public:
    TrayQuickAdd(AppStore& store, std::function<void()> showWindow, QObject* parent = nullptr);
    ~TrayQuickAdd() override;

    static bool isAvailable();
    void show();
    void togglePopup();
    QuickAddPopup* popup() const { return m_popup; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

private:
    QuickAddPopup* m_popup;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
};

} // namespace kv
