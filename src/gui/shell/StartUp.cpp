#include "gui/shell/StartUp.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/shell/MainWindow.h"

#include <QTimer>

namespace kv {

StartUp::StartUp(AppStore& store, LedgerFigures& figures, Duties duties, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_figures(figures)
    , m_duties(std::move(duties))
{
}

void StartUp::run(MainWindow& window)
{
    if (m_reached)
        return;
    m_window = &window;
    // The window comes first; what needs the document follows when it is in.
    const bool loading = m_store.isLoading();
    if (loading)
        connect(&m_store, &AppStore::loadingFinished, this, &StartUp::onDocumentLoaded, Qt::SingleShotConnection);
    window.show();
    reach(StartStep::WindowShown);
    if (!loading)
        onDocumentLoaded();
}

void StartUp::reach(StartStep step)
{
    m_reached = step;
    emit stepReached(step);
}

void StartUp::onDocumentLoaded()
{
    if (m_duties.documentLoaded)
        m_duties.documentLoaded();
    reach(StartStep::DocumentLoaded);
    // Lock first: the content it covers holds the user's data from now on.
    if (m_duties.makeLock)
        m_duties.makeLock();
    reach(StartStep::LockMade);
    // The document came in with this event. What shows it follows in steps of their own, so the
    // window answers in between: the figures every page reads (a pass over every transaction) are
    // summed on a worker, then the page is made, then it comes on screen.
    m_figures.sumInBackground();
    if (m_figures.isRebuilding()) {
        connect(&m_figures, &LedgerFigures::rebuildEnded, this, &StartUp::preparePage,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else {
        QTimer::singleShot(0, this, &StartUp::preparePage);
    }
}

void StartUp::preparePage()
{
    reach(StartStep::FiguresSummed);
    if (m_window)
        m_window->preparePage();
    reach(StartStep::PagePrepared);
    QTimer::singleShot(0, this, &StartUp::showPage);
}

void StartUp::showPage()
{
    if (m_window)
        m_window->showPreparedPage();
    reach(StartStep::PageShown);
    // Once the window is on screen with the document.
    QTimer::singleShot(0, this, &StartUp::runChecks);
}

void StartUp::runChecks()
{
    if (m_duties.runChecks)
        m_duties.runChecks();
    reach(StartStep::ChecksRun);
}

void StartUp::showPageNow(MainWindow& window)
{
    window.preparePage();
    window.showPreparedPage();
}

} // namespace kv
