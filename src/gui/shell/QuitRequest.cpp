#include "gui/shell/QuitRequest.h"

#include "core/store/AppStore.h"
#include "core/store/QuitSave.h"
#include "core/store/StoreJobs.h"
#include "gui/shell/AlertPresenter.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

// The program's windows, hidden on the way out so none stays on screen while the last save is
// written; shown again when the way out needs the user's answer.
class TakenDown
{
public:
    static std::shared_ptr<TakenDown> hideAll()
    {
        auto down = std::make_shared<TakenDown>();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (!window->isVisible())
                continue;
            const Qt::WindowType type = window->windowType();
            if (type != Qt::Popup && type != Qt::ToolTip)
                down->m_windows << window;
            window->hide();
        }
        // The main windows come back before the sheets and panels shown over them.
        std::stable_partition(down->m_windows.begin(), down->m_windows.end(),
                              [](const QPointer<QWidget>& window) { return !window->parentWidget(); });
        return down;
    }

    void showAgain() const
    {
        for (const QPointer<QWidget>& window : m_windows) {
            if (window)
                window->show();
        }
    }

private:
    QList<QPointer<QWidget>> m_windows;
};

void tell(QuitSave* quit, const TakenDown& down, QWidget* parent, const QuitOutcome& outcome)
{
    down.showAgain();
    if (!outcome.lost()) {
        Alert alert;
        alert.name = QStringLiteral("unsavedChangesKept");
        alert.title = outcome.title();
        alert.message = outcome.message();
        alert.answer = QStringLiteral("Quit");
        alert.answerName = QStringLiteral("quitAfterKeeping");
        alert.icon = QMessageBox::Warning;
        AlertPresenter::current().present(parent, alert, [quit] { quit->end(); });
        return;
    }
    Confirmation question;
    question.title = outcome.title();
    question.message = outcome.message();
    question.confirmText = QStringLiteral("Quit Anyway");
    Confirmations::current().ask(parent, question, [quit](bool confirmed) {
        if (confirmed)
            quit->end();
    });
}

} // namespace

void requestQuit(AppStore& store, QWidget* parent)
{
    QuitSave* quit = &store.saves().quit();
    if (quit->isFinishing())
        return; // under way: how it ends is told once
    // The store's jobs stop first: an import must not bring rows in after the last save, while the
    // user reads where the changes went.
    store.jobs().cancelAll();
    if (quit->isEnding() || !quit->hasWork()) {
        quit->end();
        return;
    }
    const std::shared_ptr<TakenDown> down = TakenDown::hideAll();
    QPointer<QWidget> asker(parent);
    quit->finish(&store, [quit, down, asker](const QuitOutcome& outcome) {
        if (!outcome.changesInNoFile) {
            quit->end();
            return;
        }
        tell(quit, *down, asker, outcome);
    });
}

void installQuitRoads(AppStore& store)
{
    // As from the menu, the store's jobs stop before the last save: nothing comes in after it.
    AppStore* held = &store; // the store outlives its quit handlers
    store.saves().quit().installHandlers([held] {
        held->jobs().cancelAll();
        TakenDown::hideAll();
    });
}

} // namespace kv
