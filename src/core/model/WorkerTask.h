#pragma once

#include "core/model/Result.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace kv {

namespace detail {
class TaskReceiver;
class TaskLink;
} // namespace detail

// The one way a worker thread's result comes home. start() runs `work` on a pool and hands what it
// returns to `done` on the owner's thread:
// - from the owner's event loop, never inside the call that started the work, however soon the
//   work ends (a QFuture continuation bound to a context runs at once, in the caller, when the
//   future has already finished);
// - never to an owner that is gone, nor after cancel(): the worker posts under a lock that the
//   owner's end and cancel() take too, and the work's cancel check answers true from then on;
// - a work that throws hands `failed` its error instead (workerFailure), so whoever waits for the
//   outcome always hears one; `failed` may be `done` itself where `T` is made from an Error
//   (a Result, a Status, an optional Error).
// The work gets values only (copies, shared data nobody changes), never the owner or its members.
class WorkerTask
{
public:
    using CancelCheck = std::function<bool()>;
    template <typename T>
    using Work = std::function<T(const CancelCheck& cancelled)>;
    template <typename T>
    using Done = std::function<void(T)>;
    using Failed = std::function<void(const Error&)>;

    inline static const QString errorDomain = QStringLiteral("Worker");
    enum ErrorCode
    {
        OutOfMemory = 1,
        Threw = 2,
    };

    // Not started: not running, and cancel() does nothing.
    WorkerTask() = default;

    // Runs `work` on `pool` (null: the program's pool, jobsPool()). `owner` lives on the calling
    // thread; `done` and `failed` run there, and are dropped with it.
    template <typename T>
    static WorkerTask start(QThreadPool* pool, QObject* owner, Work<T> work, Done<T> done, Failed failed);

    // The program's own pool, where its jobs run unless they name another (the figures, the
    // ledger's layout, imports, exports, copies of picked files). Never Qt's global pool: Qt's
    // raster engine hands pieces of a paint to that pool and the GUI thread waits for them, so a
    // paint would wait behind the program's long jobs. Its threads yield to the GUI thread where
    // both want a processor. Waited for as the application ends, like Qt's own.
    static QThreadPool* jobsPool();

    // Started, and neither handed home, cancelled nor dropped with its owner.
    bool isRunning() const;
    // Nothing is handed home from now on; the work sees the cancel at its next check.
    void cancel();

    // What `failed` gets for an exception the work threw: "There was not enough memory to finish
    // it." for a failed allocation, otherwise "It stopped on an unexpected error." (what it said
    // goes to the log only).
    static Error workerFailure(const std::exception_ptr& thrown);

private:
    explicit WorkerTask(std::shared_ptr<detail::TaskLink> link);
    static void run(QThreadPool* pool, std::function<void()> job);

    std::shared_ptr<detail::TaskLink> m_link;
};

namespace detail {

// The way home of one task, shared by its worker and its owner's side.
class TaskLink
{
public:
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // Owner's thread only.
    bool isRunning() const { return m_running; }

    // Worker: queues `delivery` on the receiver's thread while the way is open.
    void post(std::function<void(TaskReceiver*)> delivery);

    // Owner's thread: the receiver is about to hand the result over; false when it was cancelled
    // meanwhile. Either way the way is closed from now on.
    bool arrive();
    void cancel();
    // The way leads to `receiver` once it is made, and is closed when it goes (with its owner).
    void open(TaskReceiver* receiver);
    void close();

private:
    // Closes the way; returns the receiver it led to, if any.
    TaskReceiver* shut();

    QMutex m_mutex;
    TaskReceiver* m_receiver = nullptr; // guarded by m_mutex
    std::atomic<bool> m_cancelled = false;
    bool m_running = true;
};

// Lives on the owner's thread as its child, so it goes with the owner; what arrives for it is
// delivered from its event queue.
class TaskReceiver : public QObject
{
public:
    TaskReceiver(QObject* owner, std::shared_ptr<TaskLink> link);
    ~TaskReceiver() override;
    TaskReceiver(const TaskReceiver&) = delete;
    TaskReceiver& operator=(const TaskReceiver&) = delete;

protected:
    // Closes the way and says whether the result is still wanted; the receiver goes afterwards.
    bool take();

private:
    std::shared_ptr<TaskLink> m_link;
};

template <typename T>
class TaskReceiverOf : public TaskReceiver
{
public:
    TaskReceiverOf(QObject* owner, std::shared_ptr<TaskLink> link, WorkerTask::Done<T> done, WorkerTask::Failed failed)
        : TaskReceiver(owner, std::move(link))
        , m_done(std::move(done))
        , m_failed(std::move(failed))
    {
    }

    void arrive(T value)
    {
        if (!take())
            return;
        // Moved out first: the callback may do anything, including ending the owner.
        WorkerTask::Done<T> done = std::move(m_done);
        if (done)
            done(std::move(value));
    }

    void fail(const Error& error)
    {
        if (!take())
            return;
        WorkerTask::Failed failed = std::move(m_failed);
        if (failed)
            failed(error);
    }

private:
    WorkerTask::Done<T> m_done;
    WorkerTask::Failed m_failed;
};

} // namespace detail

template <typename T>
WorkerTask WorkerTask::start(QThreadPool* pool, QObject* owner, Work<T> work, Done<T> done, Failed failed)
{
    static_assert(std::is_move_constructible_v<T>, "a worker's result is moved home");
    auto link = std::make_shared<detail::TaskLink>();
    new detail::TaskReceiverOf<T>(owner, link, std::move(done), std::move(failed));
    run(pool, [link, work = std::move(work)] {
        if (link->isCancelled())
            return;
        const CancelCheck cancelled = [link] { return link->isCancelled(); };
        std::function<void(detail::TaskReceiver*)> delivery;
        try {
            auto value = std::make_shared<T>(work(cancelled));
            delivery = [value](detail::TaskReceiver* to) {
                static_cast<detail::TaskReceiverOf<T>*>(to)->arrive(std::move(*value));
            };
        } catch (...) {
            delivery = [error = workerFailure(std::current_exception())](detail::TaskReceiver* to) {
                static_cast<detail::TaskReceiverOf<T>*>(to)->fail(error);
            };
        }
        link->post(std::move(delivery));
    });
    return WorkerTask(std::move(link));
}

} // namespace kv
