#include "core/store/StoreJobs.h"

#include <QCoreApplication>

namespace kv {

StoreJobs::StoreJobs(QObject* parent)
    : QObject(parent)
{
    // Connected when the store is made, so before the save queue's own handler: a job stopped
    // first cannot bring rows in after the last save, nor keep the program's end waiting while
    // its worker runs to the end of a long step.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StoreJobs::cancelAll);
}

void StoreJobs::keep(StoreJob kind, QObject* job, std::function<void()> cancel)
{
    m_jobs.insert(kind, Entry{job, std::move(cancel)});
    // A job destroyed without saying it ended (its owner went) is over all the same.
    connect(job, &QObject::destroyed, this, [this, kind, job] {
        if (m_jobs.value(kind).job.isNull() || m_jobs.value(kind).job == job)
            end(kind);
    });
    emit runningChanged(kind, true);
}

void StoreJobs::end(StoreJob kind)
{
    if (m_jobs.remove(kind) > 0)
        emit runningChanged(kind, false);
}

void StoreJobs::cancel(StoreJob kind)
{
    // Taken out first: the cancel may end the job, and so reach end() while it runs.
    const std::function<void()> stop = m_jobs.value(kind).cancel;
    if (stop)
        stop();
}

void StoreJobs::cancelAll()
{
    for (StoreJob kind : m_jobs.keys())
        cancel(kind);
}

} // namespace kv
