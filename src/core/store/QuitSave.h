#pragma once

#include "core/store/UnsavedChanges.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kv {

class DocumentHost;
class QuitWatcher;
class SaveQueue;

// The document's way out of the program. What waits for a save is written on the save thread; the
// changes the data file did not take (it was not read, a save of it failed, or this copy may not
// write its folder) are kept, also on the save thread, as KeptChanges in a file of their own beside
// it, or failing that in the local data folder or the home folder. The GUI thread never waits for
// either: whoever asked is told what became of the changes from the event loop and ends the program
// then, its windows gone or answering meanwhile. Only the application's aboutToQuit, when no event
// loop runs any more, waits for them.
class QuitSave : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QuitOutcome&)>;

    QuitSave(SaveQueue& saves, DocumentHost& document, QString dataDirectory, QObject* parent = nullptr);
    ~QuitSave() override;

    // Something still waits to be written or kept: ending the program now would lose it.
    bool hasWork() const;
    // Writes and keeps as above; `done` gets what became of the changes on `context`'s thread,
    // never inside this call, and not at all once `context` is gone. A call while one runs waits
    // for the same outcome.
    void finish(QObject* context, Done done);
    bool isFinishing() const { return !m_waiting.isEmpty(); }
    // The same, waiting on the calling thread: for the application's aboutToQuit.
    QuitOutcome finishNow();
    // Ends the event loop now, whatever became of the changes (the user's Quit Anyway, a signal).
    // From then on the windows' close handlers let the program go.
    void end();
    bool isEnding() const { return m_ending; }
    // aboutToQuit runs finishNow(); SIGTERM, SIGINT and SIGHUP run `takeDown` (the windows go),
    // then finish() and end(). Where no question can be asked, what was kept elsewhere, or lost, is
    // told on standard error.
    void installHandlers(std::function<void()> takeDown = {});

private:
    struct Waiting
    {
        QPointer<QObject> context;
        Done done;
    };

    void writeThenKeep();
    void afterSaves();
    void keep();
    void settle(const QuitOutcome& outcome);
    // The outcomes of work that ended on the save thread, which wait in the event queue: for
    // finishNow(), after which no event loop takes them home.
    void takeEndedWork();
    // What finish() settled for the document as it is now has been told already.
    bool settledNow() const;

    SaveQueue& m_saves;
    DocumentHost& m_document;
    QString m_dataDirectory;
    QList<Waiting> m_waiting;
    QuitOutcome m_outcome; // the last one settled, for the document at m_outcomeRevision
    quint64 m_outcomeRevision = 0;
    bool m_settled = false;
    bool m_triedAgain = false; // the save after the queued ones, for what they left in no file
    bool m_ending = false;
    QuitWatcher* m_watcher = nullptr;
    std::function<void()> m_takeDown;
};

} // namespace kv
