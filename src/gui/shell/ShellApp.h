#pragma once

#include "gui/shell/StartUp.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

namespace kv {

class AppStore;
class Authenticator;
class LedgerFigures;
class LockManager;
class MainWindow;
class TrayQuickAdd;

// The application object: owns the one store (created before any window) with the figures cache
// beside it, the main window and the tray item, and starts them (StartUp, whose steps say the
// order): the window is shown while the store reads the document on its worker thread; the lock
// and onboarding follow once it is in; then the figures are summed on a worker, and the page is
// made, shown and the daily checks run, each in an event of its own.
class ShellApp : public QObject
{
    Q_OBJECT

public:
    explicit ShellApp(QElapsedTimer sinceLaunch, QObject* parent = nullptr);
    ~ShellApp() override;

    // Shows the window and the tray item. Returns false when this data folder is already in
    // use by another running copy, or cannot be made (the user has been told). A folder that
    // exists but cannot be written is opened read-only, and the user is told so.
    bool start();

    AppStore& store() { return *m_store; }
    LedgerFigures& figures() { return *m_figures; }
    // The steps of the start, which start() sets going (for tests and benchmarks to wait on).
    StartUp& startUp() { return *m_startUp; }

    // Test seam: makes the password check of the lock (the system's own when unset).
    static void setAuthenticatorForTesting(std::function<std::unique_ptr<Authenticator>()> make);

private:
    void showRefusal();
    // The data folder cannot be written but can be read: it is shown, and nothing is saved.
    bool opensReadOnly() const;
    // What the application does at the start's steps.
    StartUp::Duties duties();
    void noteReadOnly();
    void createLock();
    bool isLocked() const;
    void showOnboardingIfNeeded();
    void runLaunchChecks();
    // Offers back what an earlier Quit kept, once the window can be used.
    void offerKeptChanges();
    void showWindow();

    QElapsedTimer m_sinceLaunch;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<LedgerFigures> m_figures; // the screens' shared figures; gone before the store
    std::unique_ptr<StartUp> m_startUp;
    std::unique_ptr<LockManager> m_lock; // outlives the window, whose lock screen watches it
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TrayQuickAdd> m_tray;
};

} // namespace kv
