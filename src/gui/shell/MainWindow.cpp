#include "gui/shell/MainWindow.h"

#include "core/store/QuitSave.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/LayerStack.h"
#include "gui/shell/QuitRequest.h"
#include "gui/shell/ReadOnlyLine.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/DoubleClickGate.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGraphicsBlurEffect>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

MainWindow::MainWindow(AppStore& store, LedgerFigures& figures, Options options, QWidget* parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_figures(figures)
    , m_options(std::move(options))
    , m_sidebar(new Sidebar(this))
    , m_detail(new QWidget(this))
    , m_detailLayout(new QVBoxLayout(m_detail))
    , m_pages(store, figures, m_detail)
    , m_lastDrilldown(store.navigation().txDrilldown())
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorb"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1180, 760);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("mainSplit"));
    split->setChildrenCollapsible(false);
    split->addWidget(m_sidebar);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyIndicator(m_detail);
    m_busy->setObjectName(QStringLiteral("loadingIndicator"));
    m_busy->setAccessibleName(QStringLiteral("Loading"));
    m_busy->setShowDelay(kBusyDelayMs);
    m_busy->start(); // until the start puts the first page on screen
    m_detailLayout->addWidget(m_busy, 0, Qt::AlignHCenter);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({210, kMinimumWidth});
    // A copy opened read-only says so above every section for as long as it runs.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("mainContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ReadOnlyLine(m_store, content));
    column->addWidget(split, 1);
    setCentralWidget(content);

    auto* toolbar = addToolBar(QStringLiteral("Main"));
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_searchAction = new QAction(icons::tinted(QStringLiteral("magnifyingglass"), Theme::secondaryLabel()),
                                 QStringLiteral("Search"), this);
    m_searchAction->setObjectName(QStringLiteral("searchAction"));
    m_searchAction->setToolTip(QStringLiteral("Search everything (Ctrl+F)"));
    m_searchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_searchAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_searchAction, &QAction::triggered, this, &MainWindow::openSearch);
    toolbar->addAction(m_searchAction);
    addAction(m_searchAction);

    buildMenus();
    // A double click acts only where its first click landed, in this window and its sheets alike.
    new DoubleClickGate(this);

    m_layers = new LayerStack(*this);
    connect(m_layers, &LayerStack::coveredChanged, this, &MainWindow::applyEnabled);

    m_sidebar->setCurrentSection(m_selection);
    connect(m_sidebar, &Sidebar::selectionChosen, this, [this](std::optional<Section> s) { select(s); });
    connect(&m_store.navigation(), &Navigation::txDrilldownChanged, this, &MainWindow::onDrilldownChanged);
    connect(&m_store, &AppStore::lastErrorChanged, this, &MainWindow::onLastErrorChanged);
    applyEnabled(); // no page yet: the content waits for the start's

    // A message left by loading (for example a file kept aside) shows once the window is up.
    if (m_store.lastError())
        QTimer::singleShot(0, this, &MainWindow::onLastErrorChanged);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    // No "New Window": the application has exactly one main window.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    if (m_options.quickAddInMenu) {
        m_quickAddAction = file->addAction(QStringLiteral("Quick Add…"), this, &MainWindow::openQuickAdd);
        m_quickAddAction->setObjectName(QStringLiteral("quickAddAction"));
        file->addSeparator();
    }
    QAction* quit = file->addAction(QStringLiteral("Quit"), this, [this] { requestQuit(m_store, this); });
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(m_searchAction);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the last window ends the program where no tray keeps it running: it goes the way Quit
    // does, the window hidden while the last save is written. Once the program is ending (Quit
    // Anyway, a signal) the window lets it go.
    const QuitSave& quit = m_store.saves().quit();
    if (QApplication::quitOnLastWindowClosed() && !quit.isEnding() && quit.hasWork()) {
        event->ignore();
        requestQuit(m_store, this);
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::select(std::optional<Section> section)
{
    if (section == m_selection)
        return;
    m_selection = section;
    {
        const QSignalBlocker quiet(m_sidebar);
        m_sidebar->setCurrentSection(section);
    }
    rebuildPage();
}

void MainWindow::rebuildPage()
{
    // Before the first page a choice only waits for it.
    if (!m_page.widget)
        return;
    // Pages keep view state of their own; choosing a section always starts it afresh.
    m_detailLayout->removeWidget(m_page.widget);
    m_page.widget->hide();
    SectionPages::setAside(m_page);
    showPage();
}

void MainWindow::showPage()
{
    const Section section = shownSection();
    m_page = m_pages.pageFor(section);
    m_detailLayout->addWidget(m_page.widget);
    m_page.widget->show();
    emit pageBuilt(section);
}

void MainWindow::preparePage()
{
    if (!m_page.widget)
        m_pages.prepare(shownSection());
}

void MainWindow::showPreparedPage()
{
    if (m_page.widget)
        return;
    m_busy->stop();
    showPage();
    applyEnabled();
}

void MainWindow::onDrilldownChanged()
{
    const std::optional<TxDrilldown> value = m_store.navigation().txDrilldown();
    const bool fresh = value && value != m_lastDrilldown;
    m_lastDrilldown = value;
    if (fresh && m_selection != Section::Transactions)
        select(Section::Transactions);
}

void MainWindow::onLastErrorChanged()
{
    const std::optional<QString> message = m_store.lastError();
    if (!message)
        return;
    const Alert alert = Alert::error(*message);
    if (m_alertShowing) {
        AlertPresenter::current().updateMessage(this, alert.name, alert.message);
        return;
    }
    m_alertShowing = true;
    QPointer<MainWindow> self(this);
    AlertPresenter::current().present(this, alert, [self] {
        if (!self)
            return;
        self->m_alertShowing = false;
        self->m_store.setLastError(std::nullopt);
    });
}

void MainWindow::openSearch()
{
    m_search.show([this] {
        auto* search = new GlobalSearchView(m_store, this);
        connect(search, &GlobalSearchView::goTo, this, [this](Section section) {
            select(section);
            if (GlobalSearchView* shown = m_search.current())
                shown->accept();
        });
        search->queryField()->setFocus();
        return search;
    });
}

void MainWindow::openQuickAdd()
{
    // A tool window beside the main one, not modal: it stays while the user works in the window.
    // One already open is raised and keeps its focus where the user left it.
    const bool fresh = !m_quickAddWindow;
    QWidget* window = m_quickAddWindow.show([this] { return buildQuickAddWindow(); });
    if (!window || !fresh)
        return;
    // A new one opens with the keyboard on its first field, as a sheet does. A desktop's window
    // manager would activate it; without one nothing does, and the keys would stay with the main
    // window.
    window->activateWindow();
    if (auto* panel = window->findChild<QuickAddPanel*>())
        panel->focusFirstField();
}

QWidget* MainWindow::buildQuickAddWindow()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("quickAddWindow"));
    dialog->setWindowTitle(QStringLiteral("Quick Add"));
    dialog->setFixedSize(280, 340);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(Theme::spacing(Theme::Spacing::S), 0, Theme::spacing(Theme::Spacing::S), 0);
    auto* panel = new QuickAddPanel(m_store, m_figures, dialog);
    if (m_options.lockedCheck)
        panel->setLockedCheck(m_options.lockedCheck);
    layout->addWidget(panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
    return dialog;
}

void MainWindow::applyEnabled()
{
    const bool usable = !m_contentLocked && m_page.widget != nullptr;
    centralWidget()->setEnabled(usable);
    // The search would open above a covering layer and hand the keyboard back to the content.
    m_searchAction->setEnabled(usable && !m_layers->isCovered());
    // While locked the menu bar offers only what reveals and changes nothing: Quit. (The tray's
    // quick add, which has no window to be locked with, says why it refuses.)
    if (m_quickAddAction)
        m_quickAddAction->setEnabled(usable);
    // A quick add left open follows the lock: its form comes back once Quorb is unlocked.
    if (QWidget* window = m_quickAddWindow.current()) {
        if (auto* panel = window->findChild<QuickAddPanel*>())
            panel->updateLocked();
    }
}

void MainWindow::setContentLocked(bool locked)
{
    QWidget* content = centralWidget();
    m_contentLocked = locked;
    applyEnabled();
    if (locked) {
        auto* blur = new QGraphicsBlurEffect(content);
        blur->setBlurRadius(18);
        content->setGraphicsEffect(blur);
    } else {
        content->setGraphicsEffect(nullptr);
    }
}

} // namespace kv
