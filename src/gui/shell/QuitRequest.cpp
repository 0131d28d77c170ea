#include "gui/shell/QuitRequest.h"

#include "core/store/AppStore.h"
#include "gui/shell/AlertPresenter.h"

#include <QCoreApplication>
#include <QPointer>

namespace kv {

void requestQuit(AppStore& store, QWidget* parent)
{
    // The store's jobs stop first: an import must not bring rows in after the last save, while the
    // user reads where the changes went.
    store.jobs().cancelAll();
    const QuitOutcome outcome = store.saves().flushForQuit();
    if (!outcome.changesInNoFile) {
        QCoreApplication::quit();
        return;
    }
    if (!outcome.lost()) {
        Alert alert;
        alert.name = QStringLiteral("unsavedChangesKept");
        alert.title = QStringLiteral("Changes Kept Beside the Data File");
        alert.message = outcome.message();
        alert.answer = QStringLiteral("Quit");
        alert.answerName = QStringLiteral("quitAfterKeeping");
        alert.icon = QMessageBox::Warning;
        AlertPresenter::current().present(parent, alert, [] { QCoreApplication::quit(); });
        return;
    }
    Confirmation question;
    question.title = QStringLiteral("Your latest changes could not be saved");
    question.message = outcome.message();
    question.confirmText = QStringLiteral("Quit Anyway");
    Confirmations::current().ask(parent, question, [](bool confirmed) {
        if (confirmed)
            QCoreApplication::quit();
    });
}

} // namespace kv
