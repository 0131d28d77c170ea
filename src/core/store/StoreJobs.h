#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kv {

// Work that belongs to the store rather than to the page that started it: it goes on when its page
// is set aside or built anew, so its busy state and its Cancel are kept here, where every page built
// later reads them. One job of each kind runs at a time.
enum class StoreJob
{
    ReportExport, // the Reports page's PDF
    LedgerImport, // the ledger's CSV and Excel imports, one at a time whichever the file
};

// The one registry of the store's jobs: each is kept by its kind, as a guarded pointer, so a page
// asks here for the job that runs rather than looking for it among the store's children.
class StoreJobs : public QObject
{
    Q_OBJECT

public:
    // Quitting, by whichever road, cancels every job that still runs (cancelAll()).
    explicit StoreJobs(QObject* parent = nullptr);

    // Makes a job of `kind` with `make` and keeps it, unless one of that kind runs: then null, and
    // nothing is made, so a second press never starts a second job over the first. The job is a
    // QObject with a cancel() that stops it as its own Cancel does; it ends with end(), or by being
    // destroyed.
    template <typename Job>
    Job* begin(StoreJob kind, const std::function<Job*()>& make);

    bool isRunning(StoreJob kind) const { return running(kind) != nullptr; }
    // The job of `kind` that runs now; null when none does.
    QObject* running(StoreJob kind) const { return m_jobs.value(kind).job; }
    template <typename Job>
    Job* running(StoreJob kind) const
    {
        return qobject_cast<Job*>(running(kind));
    }
    // The job is over (done, failed or cancelled).
    void end(StoreJob kind);
    // Stops a running job as its own Cancel does; nothing when none runs.
    void cancel(StoreJob kind);
    // Stops every running job: the program quits, and nothing a job would still bring in could be
    // saved. Each job's work stops at its next look at whether it was cancelled.
    void cancelAll();

signals:
    void runningChanged(kv::StoreJob job, bool running);

private:
    struct Entry
    {
        QPointer<QObject> job;
        std::function<void()> cancel;
    };
    void keep(StoreJob kind, QObject* job, std::function<void()> cancel);

    QHash<StoreJob, Entry> m_jobs;
};

template <typename Job>
Job* StoreJobs::begin(StoreJob kind, const std::function<Job*()>& make)
{
    if (isRunning(kind))
        return nullptr;
    Job* job = make();
    keep(kind, job, [guard = QPointer<Job>(job)] {
        if (guard)
            guard->cancel();
    });
    return job;
}

} // namespace kv
