// The one way a worker's result comes home: from the owner's event loop, never inside the call that
// started the work; never to an owner that is gone or after a cancel; a throw as a failure.
#include "EventLoop.h"
#include "HeldPool.h"

#include "core/model/WorkerTask.h"

#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

using namespace kv;

namespace {

// What reached the owner's side, and on which thread.
struct Heard
{
    int done = 0;
    int failed = 0;
    int value = 0;
    std::optional<Error> error;
    QThread* thread = nullptr;
};

WorkerTask startCounting(QThreadPool* pool, QObject* owner, WorkerTask::Work<int> work, Heard& heard)
{
    return WorkerTask::start<int>(
        pool, owner, std::move(work),
        [&heard](int value) {
            ++heard.done;
            heard.value = value;
            heard.thread = QThread::currentThread();
        },
        [&heard](const Error& error) {
            ++heard.failed;
            heard.error = error;
            heard.thread = QThread::currentThread();
        });
}

// One worker, so a job queued behind the task's has run once the task's work is over and its result
// posted.
class WorkerTaskTest : public ::testing::Test
{
protected:
    QThreadPool pool;

    WorkerTaskTest() { pool.setMaxThreadCount(1); }
    ~WorkerTaskTest() override { pool.waitForDone(); }

    // Blocks the calling thread until the pool's worker has finished everything queued before.
    void waitForWorker()
    {
        QSemaphore passed;
        pool.start([&passed] { passed.release(); });
        passed.acquire();
    }
};

} // namespace

TEST_F(WorkerTaskTest, AResultOfAWorkFinishedBeforeTheStartingCallReturnsArrivesOnlyAfterIt)
{
    QObject owner;
    Heard heard;
    // The starting call does not return until the work has finished and handed its result over.
    const auto startingCall = [&] {
        WorkerTask task = startCounting(
            &pool, &owner, [](const WorkerTask::CancelCheck&) { return 42; }, heard);
        waitForWorker();
        EXPECT_EQ(heard.done, 0) << "delivered inside the call that started the work";
        EXPECT_TRUE(task.isRunning());
        return task;
    };
    const WorkerTask task = startingCall();
    EXPECT_EQ(heard.done, 0) << "nothing arrives before the event loop runs";

    test::settle();
    EXPECT_EQ(heard.done, 1);
    EXPECT_EQ(heard.value, 42);
    EXPECT_EQ(heard.failed, 0);
    EXPECT_EQ(heard.thread, owner.thread());
    EXPECT_FALSE(task.isRunning());
    test::settle();
    EXPECT_EQ(heard.done, 1) << "handed over once";
}

TEST_F(WorkerTaskTest, AnOwnerGoneOrACancelDropsTheResultAndTheWorkSeesIt)
{
    const struct
    {
        const char* name;
        std::function<void(std::unique_ptr<QObject>&, WorkerTask&)> end;
    } ways[] = {
        {"owner destroyed", [](std::unique_ptr<QObject>& owner, WorkerTask&) { owner.reset(); }},
        {"cancelled", [](std::unique_ptr<QObject>&, WorkerTask& task) { task.cancel(); }},
    };
    for (const auto& way : ways) {
        auto owner = std::make_unique<QObject>();
        Heard heard;
        QSemaphore entered;
        QSemaphore gate;
        std::atomic<bool> sawCancel = false;
        WorkerTask task = startCounting(
            &pool, owner.get(),
            [&](const WorkerTask::CancelCheck& cancelled) {
                EXPECT_FALSE(cancelled());
                entered.release();
                gate.acquire();
                sawCancel = cancelled();
                return 7;
            },
            heard);
        entered.acquire();
        way.end(owner, task);
        EXPECT_FALSE(task.isRunning()) << way.name;
        gate.release();
        waitForWorker();
        test::settle();
        EXPECT_TRUE(sawCancel.load()) << way.name;
        EXPECT_EQ(heard.done, 0) << way.name;
        EXPECT_EQ(heard.failed, 0) << way.name;
    }
}

TEST_F(WorkerTaskTest, ACancelAfterTheResultWasPostedStillDropsIt)
{
    QObject owner;
    Heard heard;
    WorkerTask task = startCounting(
        &pool, &owner, [](const WorkerTask::CancelCheck&) { return 1; }, heard);
    waitForWorker(); // posted, not yet delivered
    task.cancel();
    test::settle();
    EXPECT_EQ(heard.done, 0);
    EXPECT_FALSE(task.isRunning());
}

TEST_F(WorkerTaskTest, AWorkThatThrowsHandsItsFailureHomeInstead)
{
    const struct
    {
        const char* name;
        std::function<int()> fail;
        int code;
        const char* message;
    } cases[] = {
        {"allocation", []() -> int { throw std::bad_alloc(); }, WorkerTask::OutOfMemory,
         "There was not enough memory to finish it."},
        {"standard exception", []() -> int { throw std::runtime_error("decoder state"); }, WorkerTask::Threw,
         "It stopped on an unexpected error."},
        {"anything else", []() -> int { throw 3; }, WorkerTask::Threw, "It stopped on an unexpected error."},
    };
    for (const auto& c : cases) {
        QObject owner;
        Heard heard;
        const WorkerTask task = startCounting(
            &pool, &owner, [fail = c.fail](const WorkerTask::CancelCheck&) { return fail(); }, heard);
        waitForWorker();
        EXPECT_EQ(heard.failed, 0) << c.name << ": reported inside the starting call";
        test::settle();
        EXPECT_EQ(heard.done, 0) << c.name;
        ASSERT_EQ(heard.failed, 1) << c.name;
        EXPECT_EQ(heard.error->domain, WorkerTask::errorDomain) << c.name;
        EXPECT_EQ(heard.error->code, c.code) << c.name;
        EXPECT_EQ(heard.error->message, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(heard.thread, owner.thread()) << c.name;
        EXPECT_FALSE(task.isRunning()) << c.name;
    }
}

// A result type made from an Error takes the failure through its own callback.
TEST_F(WorkerTaskTest, AResultTypeTakesAFailureThroughTheSameCallback)
{
    QObject owner;
    std::optional<Status> heard;
    const auto finish = [&heard](const Status& status) { heard = status; };
    WorkerTask::start<Status>(
        &pool, &owner, [](const WorkerTask::CancelCheck&) -> Status { throw std::bad_alloc(); }, finish, finish);
    ASSERT_TRUE(test::waitUntil([&] { return heard.has_value(); }));
    ASSERT_FALSE(heard->ok());
    EXPECT_EQ(heard->error().code, WorkerTask::OutOfMemory);
}

TEST_F(WorkerTaskTest, AnOwnerThatEndsInsideItsOwnDeliveryTakesTheTaskAlong)
{
    auto* owner = new QObject;
    QPointer<QObject> watch(owner);
    bool heard = false;
    WorkerTask::start<int>(
        &pool, owner, [](const WorkerTask::CancelCheck&) { return 5; },
        [owner, &heard](int) {
            heard = true;
            delete owner;
        },
        [](const Error&) {});
    ASSERT_TRUE(test::waitUntil([&] { return heard; }));
    test::settle();
    EXPECT_TRUE(watch.isNull());
}

// Qt's raster engine hands pieces of a paint to Qt's global pool and the GUI thread waits for them:
// a task given no pool runs on the program's own, so it ends while every thread of Qt's is held
// (as a paint finds them) and never holds one of them up itself.
TEST(WorkerTaskPools, AWorkGivenNoPoolRunsOnTheProgramsJobsPoolNeverOnQts)
{
    QObject owner;
    Heard heard;
    QThread* ranOn = nullptr;
    {
        test::HeldPool held;
        startCounting(
            nullptr, &owner,
            [&ranOn](const WorkerTask::CancelCheck&) {
                ranOn = QThread::currentThread();
                return 7;
            },
            heard);
        ASSERT_TRUE(test::waitUntil([&] { return heard.done == 1; }, 30000)) << "the work waited for Qt's pool";
    }
    EXPECT_EQ(heard.value, 7);
    EXPECT_TRUE(WorkerTask::jobsPool()->contains(ranOn));
    EXPECT_FALSE(QThreadPool::globalInstance()->contains(ranOn));
}
