#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace kv {

class AppStore;
class LedgerFigures;
class MainWindow;

// The steps of a start, in the order they are reached. The window answers between them: reading
// the document (on the store's worker), summing its figures (on a worker) and making the page (on
// this thread) are each a block of their own at 100k transactions, so each ends in an event of its
// own, and the page comes on screen, and the checks run, an event after that. DocumentLoaded and
// LockMade come in the event that brings the document in.
enum class StartStep
{
    WindowShown,    // the window is on screen with no page; the store reads the document on its worker
    DocumentLoaded, // the document is in (an empty one where the file could not be read)
    LockMade,       // the lock from the document's setting covers the window when on; onboarding after it
    FiguresSummed,  // the figures every page reads are summed, on a worker
    PagePrepared,   // the chosen section's page is made, the window still showing the load
    PageShown,      // that page is on screen, and the content takes input unless locked
    ChecksRun,      // the daily checks have run: the start is over
};

// Runs the start of the main window over a store that may still be reading its document, one named
// step after another, and says which it has reached. What the application itself does at a step (a
// note on the document, its lock, its checks) it hands in as duties.
class StartUp : public QObject
{
    Q_OBJECT

public:
    struct Duties
    {
        // At DocumentLoaded, before the lock: what the application says of the document it got.
        std::function<void()> documentLoaded;
        // At LockMade: the lock over the window, and onboarding after it.
        std::function<void()> makeLock;
        // At ChecksRun.
        std::function<void()> runChecks;
    };

    StartUp(AppStore& store, LedgerFigures& figures, Duties duties, QObject* parent = nullptr);

    // Shows `window`, which has no page yet, and runs the steps from there. Once only.
    void run(MainWindow& window);

    // The last step reached; none before run().
    std::optional<StartStep> reached() const { return m_reached; }
    bool hasReached(StartStep step) const { return m_reached && *m_reached >= step; }

    // The two page steps at once, in this event, for a window over a document that is in already
    // and has nothing else to wait for (a window a test builds): its page made and on screen.
    static void showPageNow(MainWindow& window);

signals:
    void stepReached(kv::StartStep step);

private:
    void reach(StartStep step);
    void onDocumentLoaded();
    void preparePage();
    void showPage();
    void runChecks();

    AppStore& m_store;
    LedgerFigures& m_figures;
    Duties m_duties;
    QPointer<MainWindow> m_window;
    std::optional<StartStep> m_reached;
};

} // namespace kv
