#include "gui/shell/ShellApp.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "core/store/InstanceLock.h"
#include "core/store/QuitWatcher.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/KeptChangesOffer.h"
#include "gui/shell/LockManager.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/QuitRequest.h"
#include "gui/shell/StartupReport.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/Theme.h"
#include "platform/lock/PamAuthenticator.h"
#include "platform/notify/Notifier.h"
#include "platform/secrets/KeyringSecretStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace kv {
namespace {

// Provider keys and tokens live in the system keyring, or in secrets.json where none answers.
// The document is read on the store's worker thread while the window is built and shown.
AppStore::Options storeOptions()
{
    AppStore::Options options;
    options.secrets = KeyringWithFallbackSecretStore::forDataDirectory(options.locations.dataDirectory);
    options.loadInBackground = true;
    return options;
}

std::function<std::unique_ptr<Authenticator>()>& authenticatorMaker()
{
    static std::function<std::unique_ptr<Authenticator>()> make;
    return make;
}

} // namespace

ShellApp::ShellApp(QElapsedTimer sinceLaunch, QObject* parent)
    : QObject(parent)
    , m_sinceLaunch(sinceLaunch)
    , m_store(std::make_unique<AppStore>(storeOptions()))
    , m_figures(std::make_unique<LedgerFigures>(*m_store))
    , m_startUp(std::make_unique<StartUp>(*m_store, *m_figures, duties()))
{
    connect(m_startUp.get(), &StartUp::stepReached, this, [this](StartStep step) {
        if (step == StartStep::PageShown)
            StartupReport::documentShown(m_window.get(), m_sinceLaunch);
    });
}

ShellApp::~ShellApp()
{
    // Windows first: they hold references to the store.
    m_tray.reset();
    m_window.reset();
}

bool ShellApp::start()
{
    // Before any dialog: a SIGTERM while one is open must still end the program.
    installQuitRoads(*m_store);
    if (!m_store->saves().ownsInstance() && !opensReadOnly()) {
        showRefusal();
        return false;
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Theme::applyToApplication(*app);

    const bool trayAvailable = TrayQuickAdd::isAvailable();
    if (trayAvailable) {
        m_tray = std::make_unique<TrayQuickAdd>(*m_store, *m_figures, [this] { showWindow(); });
        m_tray->popup()->setLockedCheck([this] { return isLocked(); });
        m_tray->show();
    }
    // With a tray item the application stays reachable after its window closes.
    QApplication::setQuitOnLastWindowClosed(!trayAvailable);

    MainWindow::Options options;
    options.quickAddInMenu = !trayAvailable;
    options.lockedCheck = [this] { return isLocked(); };
    m_window = std::make_unique<MainWindow>(*m_store, *m_figures, options);
    StartupReport::attach(m_window.get(), m_sinceLaunch);
    if (const std::optional<Section> section = StartupReport::sectionToShow())
        m_window->select(*section);
    m_startUp->run(*m_window);
    return true;
}

StartUp::Duties ShellApp::duties()
{
    StartUp::Duties duties;
    duties.documentLoaded = [this] { noteReadOnly(); };
    duties.makeLock = [this] {
        createLock();
        showOnboardingIfNeeded();
    };
    duties.runChecks = [this] {
        runLaunchChecks();
        offerKeptChanges();
    };
    return duties;
}

bool ShellApp::opensReadOnly() const
{
    // A folder that exists but takes no change (a read-only medium, a folder of another user) can
    // still be looked at; one that is not there has nothing to show.
    const InstanceLock* lock = m_store->saves().instanceLock();
    return lock && lock->state() == InstanceLock::State::FolderNotWritable && QFileInfo(lock->dataDirectory()).isDir();
}

void ShellApp::noteReadOnly()
{
    if (m_store->saves().ownsInstance())
        return;
    // Every change stays in memory; at quit it is kept in a file of its own (QuitSave).
    QString text = m_store->saves().instanceLock()->refusal() +
                   QStringLiteral(". Quorb opened it read-only: changes cannot be saved.");
    if (const std::optional<QString> error = m_store->lastError())
        text += QStringLiteral("\n\n") + *error;
    m_store->setLastError(text);
}

void ShellApp::showRefusal()
{
    const InstanceLock* lock = m_store->saves().instanceLock();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quorb"), lock ? lock->refusal() : QString(),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("instanceRefusal"));
    box.setTextFormat(Qt::PlainText);
    if (lock && lock->state() == InstanceLock::State::FolderNotWritable) {
        // Which folder: the reason alone does not say.
        box.setInformativeText(QDir::toNativeSeparators(lock->dataDirectory()));
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    // The event loop has not started, so QCoreApplication::quit() would not end this dialog.
    if (QuitWatcher* watcher = QuitWatcher::instance())
        connect(watcher, &QuitWatcher::quitRequested, &box, &QMessageBox::reject);
    box.exec();
}

void ShellApp::setAuthenticatorForTesting(std::function<std::unique_ptr<Authenticator>()> make)
{
    authenticatorMaker() = std::move(make);
}

void ShellApp::createLock()
{
    // Read once per launch; the lock never engages again during the run.
    const auto& make = authenticatorMaker();
    m_lock = std::make_unique<LockManager>(m_store->data().settings.requireBiometricUnlock,
                                           make ? make() : std::make_unique<PamAuthenticator>());
    LockScreen::attach(*m_window, *m_lock);
}

bool ShellApp::isLocked() const
{
    // Fails closed: before the lock exists (the document still loading) nothing may pass.
    return !m_lock || m_lock->locked() || m_store->isLoading();
}

void ShellApp::showOnboardingIfNeeded()
{
    // Onboarding covers the window until "quorb.onboarded" is set. The lock comes first: the flow
    // shows the stored name, currency and key and writes the settings, so it is made only once the
    // password has opened the lock.
    if (m_lock && m_lock->locked()) {
        connect(
            m_lock.get(), &LockManager::lockedChanged, this,
            [this](bool locked) {
                if (!locked)
                    showOnboardingIfNeeded();
            },
            Qt::SingleShotConnection);
        return;
    }
    OnboardingView::showIfNeeded(*m_store, m_window.get());
}

void ShellApp::offerKeptChanges()
{
    // What an earlier Quit kept is offered over the window the user can use: past the lock, and
    // past onboarding, which covers the window until it has finished.
    if (m_lock && m_lock->locked()) {
        // Looked at anew on the next change, which waits again while the window stays locked.
        connect(m_lock.get(), &LockManager::lockedChanged, this, &ShellApp::offerKeptChanges, Qt::SingleShotConnection);
        return;
    }
    if (auto* onboarding = m_window->findChild<OnboardingView*>();
        onboarding && !OnboardingView::isOnboarded(*m_store)) {
        connect(onboarding, &OnboardingView::finished, this, &ShellApp::offerKeptChanges, Qt::SingleShotConnection);
        return;
    }
    keptchanges::offer(*m_store, m_window.get());
}

void ShellApp::runLaunchChecks()
{
    // At most once per calendar day, and only when the user turned notifications on.
    Notifier::runChecks(*m_store, this);
}

void ShellApp::showWindow()
{
    if (!m_window)
        return;
    // A window brought back from the tray comes on screen again: the day may have changed since
    // the last check (the check itself runs at most once a day).
    const bool cameBack = !m_window->isVisible();
    m_window->show();
    if (cameBack)
        QTimer::singleShot(0, this, &ShellApp::runLaunchChecks);
    m_window->raise();
    m_window->activateWindow();
}

} // namespace kv
