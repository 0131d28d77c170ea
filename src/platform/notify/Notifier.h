#pragma once

#include "platform/notify/NotificationSender.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace kv {

class AppStore;

// The daily check for what comes due: upcoming recurring items, debts due soon and the first
// anomalies. It keeps no state of its own besides the day mark in the user defaults, so the
// launch and the settings screen can both call it and the checks still run once a day.
class Notifier
{
public:
    Notifier() = delete;

    enum class Outcome
    {
        Disabled,        // notifications are off; the day mark was not touched
        AlreadyRanToday, // the day mark already holds today
        Ran,             // the day mark was set and the day's notifications were handed on
    };
    struct RunResult
    {
        Outcome outcome = Outcome::Disabled;
        int posted = 0;
    };

    static constexpr int kRecurringWindowDays = 3;
    static constexpr int kDebtWindowDays = 7;
    static constexpr int kMaxAnomalies = 3;

    // Runs the checks at most once per local calendar day while notificationsEnabled is on.
    // Synchronous; callers need not look at the result.
    static RunResult runChecks(AppStore& store);

    // What a run at `now` would post, in posting order, each with a new identifier.
    static QList<Notification> dueNotifications(const AppStore& store, const QDateTime& now);

    // Posts one notification through the current sender.
    static void notify(const QString& title, const QString& body, const QString& id);

    // Desktop notification servers ask the user no permission, so the answer only says whether a
    // server is there to show them. `done` runs on the caller's thread, never after `context` is
    // destroyed.
    static void requestAuthorization(QObject* context, std::function<void(bool granted)> done);

    // The day mark's text for `now`: its local calendar day as yyyy-MM-dd.
    static QString dayMark(const QDateTime& now);

    // Tests install a recording sender; null restores the desktop one.
    static void setSenderForTesting(std::shared_ptr<NotificationSender> sender);

private:
    static NotificationSender& sender();
    static std::shared_ptr<NotificationSender>& senderSlot();
};

} // namespace kv
