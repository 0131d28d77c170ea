#include "core/model/WorkerTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kv {

namespace {

// Above the GUI thread's 0: a job gets about a third of a processor's share that the GUI thread
// gets when both run on one, and all of it when the GUI thread waits.
constexpr int kJobNiceness = 5;

} // namespace

WorkerTask::WorkerTask(std::shared_ptr<detail::TaskLink> link)
    : m_link(std::move(link))
{
}

bool WorkerTask::isRunning() const
{
    return m_link && m_link->isRunning();
}

void WorkerTask::cancel()
{
    if (m_link)
        m_link->cancel();
}

Error WorkerTask::workerFailure(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return Error{errorDomain, OutOfMemory, QStringLiteral("There was not enough memory to finish it.")};
    } catch (const std::exception& e) {
        qWarning("A worker stopped on an exception: %s", e.what());
    } catch (...) {
        qWarning("A worker stopped on an exception");
    }
    return Error{errorDomain, Threw, QStringLiteral("It stopped on an unexpected error.")};
}

QThreadPool* WorkerTask::jobsPool()
{
    static QThreadPool* const pool = [] {
        // Made once and never destroyed: a job may still run while static objects go. Whatever
        // still runs is waited for as the application ends, as Qt waits for its own pool.
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("kvJobs"));
        made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        qAddPostRoutine([] { jobsPool()->waitForDone(); });
        return made;
    }();
    return pool;
}

namespace {

// A job thread gives way to the GUI thread and to the threads a paint runs on when processors are
// short: the window's answer matters more than a job ending a moment sooner. Linux keeps a nice
// value per thread; it is set once per thread of the pool.
void yieldToTheWindow()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kJobNiceness);
    }
#endif
}

} // namespace

void WorkerTask::run(QThreadPool* pool, std::function<void()> job)
{
    if (pool) {
        pool->start(std::move(job));
        return;
    }
    jobsPool()->start([job = std::move(job)] {
        yieldToTheWindow();
        job();
    });
}

namespace detail {

void TaskLink::post(std::function<void(TaskReceiver*)> delivery)
{
    // Under the lock the owner's side takes to close the way, so the receiver cannot go between
    // the look and the post; once posted, what is queued for it goes with it.
    QMutexLocker lock(&m_mutex);
    if (!m_receiver || isCancelled())
        return;
    TaskReceiver* to = m_receiver;
    QMetaObject::invokeMethod(
        to, [to, delivery = std::move(delivery)] { delivery(to); }, Qt::QueuedConnection);
}

TaskReceiver* TaskLink::shut()
{
    m_running = false;
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_receiver, nullptr);
}

bool TaskLink::arrive()
{
    shut();
    return !isCancelled();
}

void TaskLink::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    // Later, not now: cancel() may be called from inside this receiver's own delivery.
    if (TaskReceiver* receiver = shut())
        receiver->deleteLater();
}

void TaskLink::open(TaskReceiver* receiver)
{
    QMutexLocker lock(&m_mutex);
    m_receiver = receiver;
}

void TaskLink::close()
{
    m_cancelled.store(true, std::memory_order_release);
    shut();
}

TaskReceiver::TaskReceiver(QObject* owner, std::shared_ptr<TaskLink> link)
    : QObject(owner)
    , m_link(std::move(link))
{
    Q_ASSERT(owner && owner->thread() == QThread::currentThread());
    m_link->open(this);
}

TaskReceiver::~TaskReceiver()
{
    m_link->close();
}

bool TaskReceiver::take()
{
    deleteLater();
    return m_link->arrive();
}

} // namespace detail

} // namespace kv
