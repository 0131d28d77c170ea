#pragma once

#include <QString>

namespace kv {

// One desktop notification: what the user reads and an identifier of its own.
struct Notification
{
    QString title;
    QString body;
    QString id;

    bool operator==(const Notification&) const = default;
};

// Hands notifications to the desktop. Delivery is best effort: a sender never reports failure,
// since nobody waits for a notification and nothing could be done about a lost one.
class NotificationSender
{
public:
    virtual ~NotificationSender() = default;
    virtual void send(const Notification& notification) = 0;
};

} // namespace kv
