/*
 * Finds the files in which an earlier Quit kept changes, then asks about them one at a time.
 * offer() hands the found list to askNext(), which takes the first file, asks, and passes the rest
 * on once the answer, and any bringing in, is done. A failed bring-in becomes the store's last
 * error and the chain still goes on. The chain ends when the list is empty or the window is gone.
 */
#include "gui/shell/KeptChangesOffer.h"

#include "core/store/AppStore.h"
#include "core/store/KeptChangesService.h"
#include "gui/shell/AlertPresenter.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace kv::keptchanges {

namespace {

// One file at a time: the next question comes once this one's changes are in.
void askNext(AppStore& store, const QPointer<QWidget>& window, QList<KeptFile> files)
{
    // A closed window ends the chain, and the files not yet asked about are left as they are.
    if (files.isEmpty() || !window)
        return;
    const KeptFile file = files.takeFirst();
    Confirmation question;
    question.title = unsaved::offerTitle();
    question.message = unsaved::offerMessage(file);
    question.confirmText = QStringLiteral("Bring In");
    question.cancelText = QStringLiteral("Leave Them");
    question.destroys = false;
    AppStore* held = &store; // the store outlives the window and the question
    // The rest of the list is captured by value, so each answer continues from its own copy.
    Confirmations::current().ask(window, question, [held, window, file, files](bool bringIn) {
        if (!bringIn) {
            askNext(*held, window, files);
            return;
        }
        held->saves().keptChanges().bringIn(file, window, [held, window, file, files](const Status& brought) {
            if (!brought) {
                held->setLastError(QStringLiteral("The changes kept in “%1” could not be brought in: %2")
                                       .arg(QDir::toNativeSeparators(file.path), brought.error().description()));
            }
            askNext(*held, window, files);
        });
    });
}

} // namespace

void offer(AppStore& store, QWidget* window)
{
    QPointer<QWidget> asker(window);
    AppStore* held = &store;
    store.saves().keptChanges().find(window, [held, asker](QList<KeptFile> files) { askNext(*held, asker, files); });
}

} // namespace kv::keptchanges
