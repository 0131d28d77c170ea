#pragma once

#include "platform/notify/NotificationSender.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace kv {

class AppStore;
struct AppData;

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

    // Runs the checks at most once per local calendar day while notificationsEnabled is on. The day
    // mark is read and written, and the day's items found, on a worker: the defaults file is locked
    // and synced to disk, and the anomalies are a pass over every transaction, neither of which the
    // window waits for. The notifications go out on this thread; `done`, when given, then gets the
    // outcome, from the event loop and never after `context` is gone.
    static void runChecks(AppStore& store, QObject* context, std::function<void(RunResult)> done = {});

    // What a run at `now` would post, in posting order, each with a new identifier.
    static QList<Notification> dueNotifications(const AppData& data, const QDateTime& now);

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
