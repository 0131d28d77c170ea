#include "core/model/WorkerTask.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <new>

namespace kv {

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

void WorkerTask::run(QThreadPool* pool, std::function<void()> job)
{
    (pool ? pool : QThreadPool::globalInstance())->start(std::move(job));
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
