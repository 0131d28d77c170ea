#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>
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
// The job belongs to `context`: `done` gets the work's result on the GUI thread unless the job was
// cancelled or `context` is gone by then, and a context destroyed first cancels the job. A job
// whose outcome must reach the user whatever happens to the page (an export, which writes a file
// the user asked for) takes an object that outlives pages, such as the store.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    using CancelCheck = std::function<bool()>;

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

    static constexpr int kProgressDelayMs = 300;

    // Test seam: runs on the worker each time the work asks whether it was cancelled. Null removes it.
    static void setWorkerProbeForTesting(std::function<void()> probe);

signals:
    // The job is over (finished, cancelled or dropped), emitted before `done` runs, so the control
    // that started it is idle again when the outcome shows. The job deletes itself afterwards.
    void ended();

private:
    BackgroundJob(QObject* context, QWidget* anchor, Sheet sheet);

    static std::function<void()> currentProbe();
    void watch(const QFuture<void>& future);
    void showProgress();
    // Ends the job once: the sheet closes without a cancel of its own, ended() is emitted.
    void end();

    QPointer<QWidget> m_anchor;
    Sheet m_sheet;
    QFuture<void> m_future;
    QPointer<SheetDialog> m_progress;
    bool m_running = true;
};

template <typename T>
BackgroundJob* BackgroundJob::start(QObject* context, QWidget* anchor, Sheet sheet, Work<T> work, Done<T> done)
{
    auto* job = new BackgroundJob(context, anchor, std::move(sheet));
    // Held as an optional: a result type need not be default-constructible.
    QFuture<std::optional<T>> future =
        QtConcurrent::run([work = std::move(work), probe = currentProbe()](QPromise<std::optional<T>>& promise) {
            const CancelCheck cancelled = [&promise, &probe] {
                if (probe)
                    probe();
                return promise.isCanceled();
            };
            promise.addResult(std::optional<T>(work(cancelled)));
        });
    auto* watcher = new QFutureWatcher<std::optional<T>>(job);
    connect(watcher, &QFutureWatcherBase::finished, job, [job, watcher, done = std::move(done)] {
        const bool wasRunning = job->isRunning();
        QFuture<std::optional<T>> finished = watcher->future();
        job->end();
        if (!wasRunning || finished.isCanceled() || finished.resultCount() == 0)
            return;
        std::optional<T> result = finished.takeResult();
        if (result && done)
            done(std::move(*result));
    });
    watcher->setFuture(future);
    job->watch(QFuture<void>(future));
    return job;
}

} // namespace kv
