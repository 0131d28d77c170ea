#include "core/store/QuitSave.h"

#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "core/store/DocumentFile.h"
#include "core/store/DocumentHost.h"
#include "core/store/KeptChanges.h"
#include "core/store/KeptChangesFile.h"
#include "core/store/QuitWatcher.h"
#include "core/store/SaveQueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThreadPool>

namespace kv {

namespace {

// What keeping the changes came to, on the save thread.
struct KeepJob
{
    bool nothingToKeep = false; // the document holds nothing the data file lacks
    std::optional<unsaved::Kept> kept;
    std::optional<Error> error;
};

struct KeepRequest
{
    AppData now;
    DerivedInBulk derivedInBulk;
    QString dataFile;
    QString dataDirectory;
    QDateTime at;
};

// Only what changed since the data file last held the document: a few records, whatever the size
// of the document, and within the bound the program reads.
KeepJob keepOnSaveThread(DocumentFile& file, const KeepRequest& request)
{
    KeepJob out;
    KeptChanges changes = KeptChanges::between(file.mergeBase(), request.now, request.derivedInBulk);
    if (changes.isEmpty()) {
        out.nothingToKeep = true;
        return out;
    }
    changes.keptAt = request.at;
    changes.dataFile = request.dataFile;
    changes.dataDirectory = request.dataDirectory;
    auto bytes = KeptChangesFile::encode(changes);
    if (!bytes) {
        out.error = bytes.error();
        return out;
    }
    if (bytes.value().size() > DataFile::maxFileBytes()) {
        out.error =
            Error{QStringLiteral("DataFile"), DataFile::TooLargeToWrite,
                  QStringLiteral("they would take %1, more than the %2 Quorb reads")
                      .arg(DataFile::sizeText(bytes.value().size()), DataFile::sizeText(DataFile::maxFileBytes()))};
        return out;
    }
    auto kept = unsaved::keep(bytes.value(), request.dataFile, request.dataDirectory, request.at);
    if (kept)
        out.kept = kept.value();
    else
        out.error = kept.error();
    return out;
}

} // namespace

QuitSave::QuitSave(SaveQueue& saves, DocumentHost& document, QString dataDirectory, QObject* parent)
    : QObject(parent)
    , m_saves(saves)
    , m_document(document)
    , m_dataDirectory(std::move(dataDirectory))
{
}

QuitSave::~QuitSave() = default;

bool QuitSave::hasWork() const
{
    return m_saves.isScheduled() || m_saves.isSaving() || m_saves.changesInNoFile() ||
           (m_saves.ownsInstance() && m_saves.hasUnsavedChanges());
}

void QuitSave::finish(QObject* context, Done done)
{
    const bool running = isFinishing();
    m_waiting.append(Waiting{context, std::move(done)});
    if (!running) {
        m_triedAgain = false;
        writeThenKeep();
    }
}

void QuitSave::writeThenKeep()
{
    // A move of the data file that paused the saves is over for this run: what waits is written
    // where the data file is now.
    m_saves.resume();
    m_saves.writePending();
    m_saves.afterQueuedSaves(this, [this] { afterSaves(); });
}

void QuitSave::afterSaves()
{
    if (!m_saves.changesInNoFile()) {
        settle(QuitOutcome());
        return;
    }
    // Once more, with what the document holds now: a save that failed may go through now (the file
    // made writable, the lock let go), and a change made meanwhile (the tray's quick add) is in it.
    if (m_saves.ownsInstance() && !m_triedAgain) {
        m_triedAgain = true;
        m_saves.saveNow();
        m_saves.afterQueuedSaves(this, [this] { afterSaves(); });
        return;
    }
    keep();
}

void QuitSave::keep()
{
    const quint64 revision = m_document.revision();
    const QString why = !m_saves.ownsInstance() ? QStringLiteral("the data folder cannot be written")
                                                : m_saves.lastFailure().value_or(QString());
    auto request = std::make_shared<KeepRequest>();
    request->now = m_document.data(); // implicitly shared lists: cheap
    request->derivedInBulk = m_saves.derivedInBulk();
    request->dataFile = m_saves.dataFilePath();
    request->dataDirectory = m_dataDirectory;
    request->at = Clock::now();
    std::shared_ptr<DocumentFile> file = m_saves.file();
    const auto kept = [this, revision, why](const KeepJob& job) {
        QuitOutcome out;
        if (job.nothingToKeep) {
            m_saves.keptUpTo(revision);
            settle(out);
            return;
        }
        out.changesInNoFile = true;
        out.whyNotSaved = why;
        if (job.kept) {
            out.keptIn = job.kept->path;
            out.where = job.kept->where;
            m_saves.keptUpTo(revision); // in a file now, if not the data file
        } else {
            out.keepError = job.error;
        }
        settle(out);
    };
    WorkerTask::start<KeepJob>(
        m_saves.pool(), this,
        [file, request](const WorkerTask::CancelCheck&) {
            KeepJob job = keepOnSaveThread(*file, *request);
            *request = KeepRequest(); // the worker's share of the document goes here, not on the GUI thread
            return job;
        },
        kept,
        [kept](const Error& error) {
            KeepJob failed;
            failed.error = error;
            kept(failed);
        });
}

void QuitSave::settle(const QuitOutcome& outcome)
{
    m_outcome = outcome;
    m_outcomeRevision = m_document.revision();
    m_settled = true;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& w : waiting) {
        if (w.context && w.done)
            w.done(outcome);
    }
}

bool QuitSave::settledNow() const
{
    return m_settled && m_outcomeRevision == m_document.revision() && !m_saves.isSaving() && !m_saves.isScheduled();
}

void QuitSave::takeEndedWork()
{
    // The saves' own outcomes first: what follows them reads the state they leave.
    for (QObject* owner : {static_cast<QObject*>(&m_saves), static_cast<QObject*>(this)}) {
        for (QObject* child : owner->children()) {
            if (dynamic_cast<detail::TaskReceiver*>(child))
                QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
        }
    }
}

QuitOutcome QuitSave::finishNow()
{
    if (!isFinishing()) {
        if (!hasWork())
            return QuitOutcome();
        m_waiting.append(Waiting{this, {}});
        m_triedAgain = false;
        writeThenKeep();
    }
    while (isFinishing()) {
        m_saves.pool()->waitForDone();
        takeEndedWork();
    }
    return m_outcome;
}

void QuitSave::end()
{
    m_ending = true;
    QCoreApplication::exit(0);
}

void QuitSave::installHandlers(std::function<void()> takeDown)
{
    m_takeDown = std::move(takeDown);
    if (m_watcher)
        return;
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_ending && settledNow())
                return; // written, kept or given up, and said so
            const QuitOutcome outcome = finishNow();
            if (outcome.changesInNoFile)
                qWarning().noquote() << outcome.message();
        });
    }
    m_watcher = new QuitWatcher(this);
    connect(m_watcher, &QuitWatcher::quitRequested, this, [this](int) {
        if (m_takeDown)
            m_takeDown();
        finish(this, [this](const QuitOutcome& outcome) {
            if (outcome.changesInNoFile)
                qWarning().noquote() << outcome.message();
            end();
        });
    });
}

} // namespace kv
