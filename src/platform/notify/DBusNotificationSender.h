#pragma once

#include "platform/notify/NotificationSender.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

namespace kv {

// Posts through org.freedesktop.Notifications on the session bus, under the application name
// "Quorb". Calls are asynchronous and their answers ignored: a desktop without a notification
// server (or without a session bus) simply shows nothing.
class DBusNotificationSender : public NotificationSender
{
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr const char* kAppName = "Quorb";

    // `delayMs`: how long after send() the notification goes out, like a one-second trigger.
    explicit DBusNotificationSender(int delayMs = 1000);
    // Posts over an already opened named connection (QDBusConnection::connectToPeer/connectToBus).
    // Only the name is kept: the process-wide sender outlives the application object, and a
    // connection held until static destruction would outlive Qt's connection manager.
    DBusNotificationSender(const QString& connectionName, int delayMs);
    ~DBusNotificationSender() override;

    void send(const Notification& notification) override;

    // Asks the server for its capabilities; `done(true)` when one answers.
    static void probeServer(const QDBusConnection& connection, QObject* context, std::function<void(bool)> done);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kv
