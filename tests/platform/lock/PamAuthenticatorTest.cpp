#include "EventLoop.h"

#include "core/model/WorkerTask.h"
#include "platform/lock/PamAuthenticator.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kv;

namespace {

// A user no system has, so no real account or credential is ever touched.
const QString kNoSuchUser = QStringLiteral("kv-lock-test-no-such-user");

} // namespace

TEST(PamAuthenticator, WrongPasswordForUnknownUserFailsAndIsScrubbed)
{
    QByteArray password("not-the-password");
    const Status status = PamAuthenticator::checkNow(QStringLiteral("quorb"), kNoSuchUser, password);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain, QStringLiteral("kv.lock"));
    EXPECT_FALSE(status.error().message.contains(QStringLiteral("not-the-password")));
    EXPECT_TRUE(password.isEmpty());
}

TEST(PamAuthenticator, RefusesWithoutUserOrPasswordBeforeAskingPam)
{
    QByteArray empty;
    EXPECT_FALSE(PamAuthenticator::checkNow(QStringLiteral("quorb"), kNoSuchUser, empty).ok());
    QByteArray password("x");
    EXPECT_FALSE(PamAuthenticator::checkNow(QStringLiteral("quorb"), QString(), password).ok());
    EXPECT_FALSE(PamAuthenticator::checkNow(QString(), kNoSuchUser, password).ok());

    EXPECT_FALSE(PamAuthenticator(PamAuthenticator::Options{QString(), kNoSuchUser}).isAvailable());
    EXPECT_TRUE(PamAuthenticator(PamAuthenticator::Options{QStringLiteral("quorb"), kNoSuchUser}).isAvailable());
    // The process always runs as some user.
    EXPECT_FALSE(PamAuthenticator::currentUserName().isEmpty());
}

namespace {

// Runs the event loop until a check on a live context has answered. Checks run one after another
// on the authenticator's own thread and post their outcomes in that order, so every check started
// before this one has ended by then, and its outcome, if any, has been delivered.
bool laterCheckAnswered(PamAuthenticator& authenticator)
{
    QObject context;
    bool answered = false;
    authenticator.check(QString(), &context, [&answered](const Status&) { answered = true; });
    return test::waitUntil([&answered] { return answered; }, 30000);
}

} // namespace

TEST(PamAuthenticator, DeliversTheOutcomeOnTheContextThreadAndDropsItForAGoneContext)
{
    // An empty password is refused before PAM is asked, so this needs no failure delay.
    PamAuthenticator authenticator(PamAuthenticator::Options{QStringLiteral("quorb"), kNoSuchUser});

    QObject context;
    std::optional<Status> outcome;
    authenticator.check(QString(), &context, [&](const Status& status) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        outcome = status;
    });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 30000));
    EXPECT_FALSE(outcome->ok());

    bool called = false;
    {
        auto gone = std::make_unique<QObject>();
        authenticator.check(QString(), gone.get(), [&](const Status&) { called = true; });
    }
    ASSERT_TRUE(laterCheckAnswered(authenticator));
    test::settle();
    EXPECT_FALSE(called);
}

TEST(PamAuthenticator, AContextDestroyedWhilePamRunsGetsNothingAndNothingBreaks)
{
    PamAuthenticator authenticator(PamAuthenticator::Options{QStringLiteral("quorb"), kNoSuchUser});

    // Refused before PAM is asked, yet still never answered inside check() itself.
    QObject context;
    bool answered = false;
    authenticator.check(QString(), &context, [&](const Status&) { answered = true; });
    EXPECT_FALSE(answered);

    // A real check is still in PAM (its failure delay) when its context goes away.
    bool called = false;
    {
        auto gone = std::make_unique<QObject>();
        authenticator.check(QStringLiteral("not-the-password"), gone.get(), [&](const Status&) { called = true; });
    }
    ASSERT_TRUE(laterCheckAnswered(authenticator));
    test::settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(answered);
}

// Long work fills the program's jobs pool (imports, exports, the figures, on every thread it has):
// the password check runs beside it, never behind it.
TEST(PamAuthenticator, AnUnlockIsAnsweredWhileLongJobsHoldEverySharedWorker)
{
    PamAuthenticator authenticator(PamAuthenticator::Options{QStringLiteral("quorb"), kNoSuchUser});
    QThreadPool* shared = WorkerTask::jobsPool();
    const int workers = shared->maxThreadCount();
    QSemaphore running;
    QSemaphore gate;
    for (int i = 0; i < workers; ++i) {
        shared->start([&running, &gate] {
            running.release();
            gate.acquire();
        });
    }
    running.acquire(workers); // every shared worker is held now

    QObject lockScreen;
    std::optional<Status> outcome;
    authenticator.check(QString(), &lockScreen, [&outcome](const Status& status) { outcome = status; });
    const bool answered = test::waitUntil([&] { return outcome.has_value(); }, 30000);
    gate.release(workers);
    shared->waitForDone();
    ASSERT_TRUE(answered) << "the check waited behind the shared pool's work";
    EXPECT_FALSE(outcome->ok()) << "an empty password never opens the lock";
}
