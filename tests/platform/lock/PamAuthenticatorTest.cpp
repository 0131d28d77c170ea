#include "platform/lock/PamAuthenticator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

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

TEST(PamAuthenticator, DeliversTheOutcomeOnTheContextThreadAndDropsItForAGoneContext)
{
    // An empty password is refused before PAM is asked, so this needs no failure delay.
    PamAuthenticator authenticator(PamAuthenticator::Options{QStringLiteral("quorb"), kNoSuchUser});

    QObject context;
    std::optional<Status> outcome;
    QEventLoop loop;
    authenticator.check(QString(), &context, [&](const Status& status) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        outcome = status;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok());

    bool called = false;
    {
        auto gone = std::make_unique<QObject>();
        authenticator.check(QString(), gone.get(), [&](const Status&) { called = true; });
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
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
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(called);
    EXPECT_TRUE(answered);
}
