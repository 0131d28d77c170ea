#pragma once

#include "core/model/WorkerTask.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace kv {

class SheetDialog;

// Work that can take long (reading or writing a file the user chose, at 100k transactions), run on
// a worker thread so the window keeps answering. The work holds only values (a copy of the
// document, which shares its lists until either side changes, and paths), so whatever started it
// may change or go away meanwhile.
//
// If it still runs after kProgressDelayMs, a busy sheet comes up over `anchor` (a quick job shows
// none): its heading, one line naming the file, and Cancel. Cancel, Escape and closing the sheet
// cancel the job: the work stops at its next check and nothing of it is reported. The sheet is a
// child of `anchor`, so a page rebuilt meanwhile takes it along.
//
// The job belongs to `context`: `done` gets the work's result on the GUI thread, from the event loop
// (WorkerTask), unless the job was cancelled or `context` is gone by then, and a context destroyed
// first cancels the job. A job whose outcome must reach the user whatever happens to the page (an
// export, which writes a file the user asked for) takes an object that outlives pages, such as the
// store. A work that throws ends as a failure: `done` gets its result type made from the error
// (WorkerTask::workerFailure), so the result type is one that can say it failed.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    using CancelCheck = WorkerTask::CancelCheck;

    // The busy sheet: its heading ("Export CSV"), its line ("Writing “a.csv”…") and the stem of its
    // object names: <name>Progress (the sheet), <name>Cancel and <name>File (the line).
    struct Sheet
    {
        QString heading;
        QString line;
        QString name;
    };

    template <typename T>
    using Work = std::function<T(const CancelCheck& cancelled)>;
    template <typename T>
    using Done = std::function<void(T)>;

    template <typename T>
    static BackgroundJob* start(QObject* context, QWidget* anchor, Sheet sheet, Work<T> work, Done<T> done);

    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Neither finished nor cancelled.
    bool isRunning() const { return m_running; }
    // Stops the job as the sheet's Cancel does; nothing of it is reported.
    void cancel();
    // The busy sheet once it shows; null otherwise.
    SheetDialog* progressSheet() const;
    // Opens the busy sheet of `sheet` over `anchor` (deleted when closed), for work made of steps of
    // its own that shows the same sheet as a job; its rejected() is the Cancel.
    static SheetDialog* openProgressSheet(QWidget* anchor, const Sheet& sheet);

    static constexpr int kProgressDelayMs = 300;

    // Test seam: runs on the worker each time the work asks whether it was cancelled. Null removes it.
    static void setWorkerProbeForTesting(std::function<void()> probe);

signals:
    // Stopped by the sheet's Cancel, Escape or cancel(): no outcome follows. Emitted before ended().
    void cancelled();
    // The job is over (finished, cancelled or dropped), emitted before `done` runs, so the control
    // that started it is idle again when the outcome shows. The job deletes itself afterwards.
    void ended();

private:
    BackgroundJob(QObject* context, QWidget* anchor, Sheet sheet);

    static std::function<void()> currentProbe();
    void watch(WorkerTask task);
    void showProgress();
    // Ends the job once: the sheet closes without a cancel of its own, ended() is emitted.
    void end();

    QPointer<QWidget> m_anchor;
    Sheet m_sheet;
    WorkerTask m_task;
    QPointer<SheetDialog> m_progress;
    bool m_running = true;
};

template <typename T>
BackgroundJob* BackgroundJob::start(QObject* context, QWidget* anchor, Sheet sheet, Work<T> work, Done<T> done)
{
    static_assert(std::is_constructible_v<T, Error>, "a job's result says why it failed: it is made from an Error");
    auto* job = new BackgroundJob(context, anchor, std::move(sheet));
    const auto finish = [job, done = std::move(done)](T result) {
        job->end();
        if (done)
            done(std::move(result));
    };
    // Owned by the job: a job that goes (its context went) takes the way home along.
    job->watch(WorkerTask::start<T>(
        nullptr, job,
        [work = std::move(work), probe = currentProbe()](const WorkerTask::CancelCheck& cancelled) {
            return work([&cancelled, &probe] {
                if (probe)
                    probe();
                return cancelled();
            });
        },
        finish, [finish](const Error& error) { finish(T(error)); }));
    return job;
}

} // namespace kv
