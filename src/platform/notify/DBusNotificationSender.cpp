#include "platform/notify/DBusNotificationSender.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kv {

namespace {

constexpr int kCallTimeoutMs = 5000;

QDBusMessage methodCall(const char* method)
{
    return QDBusMessage::createMethodCall(QLatin1String(DBusNotificationSender::kService),
                                          QLatin1String(DBusNotificationSender::kPath),
                                          QLatin1String(DBusNotificationSender::kInterface), QLatin1String(method));
}

} // namespace

// Shared with the pending timers and calls, so a notification already handed over still goes out
// when the sender is replaced before it fires.
struct DBusNotificationSender::State
{
    std::optional<QString> connectionName; // none: the session bus
    int delayMs = 0;
    // Whether the server reads the body as markup; unknown until it has answered once.
    std::optional<bool> bodyMarkup;
    bool asking = false;
    QList<Notification> waiting;

    QDBusConnection connection() const
    {
        return connectionName ? QDBusConnection(*connectionName) : QDBusConnection::sessionBus();
    }

    void deliver(const std::shared_ptr<State>& self, const Notification& n)
    {
        if (!connection().isConnected())
            return;
        if (bodyMarkup) {
            post(n, *bodyMarkup);
            return;
        }
        waiting.append(n);
        if (asking)
            return;
        asking = true;
        auto* watcher =
            new QDBusPendingCallWatcher(connection().asyncCall(methodCall("GetCapabilities"), kCallTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QStringList> reply = *watcher;
            self->asking = false;
            // No answer (no server yet): ask again next time rather than decide for good.
            const bool markup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
            if (!reply.isError())
                self->bodyMarkup = markup;
            const QList<Notification> queued = std::exchange(self->waiting, {});
            for (const Notification& q : queued)
                self->post(q, markup);
        });
    }

    void post(const Notification& n, bool markup) const
    {
        // Names and anomaly lines come from the user's own data: a server that reads markup must
        // show them as typed, not as tags or entities.
        const QString body = markup ? n.body.toHtmlEscaped() : n.body;
        QDBusMessage call = methodCall("Notify");
        // The default sound: the sound theme's own name for a new message; a server that plays no
        // sounds ignores the hint.
        const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
        call << QString::fromLatin1(kAppName) << quint32(0) << QString() << n.title << body << QStringList() << hints
             << qint32(-1);
        // The answer (the server's own id) is of no use; a failure is deliberately not noticed.
        connection().asyncCall(call, kCallTimeoutMs);
    }
};

DBusNotificationSender::DBusNotificationSender(int delayMs)
    : m_state(std::make_shared<State>())
{
    m_state->delayMs = delayMs;
}

DBusNotificationSender::DBusNotificationSender(const QString& connectionName, int delayMs)
    : DBusNotificationSender(delayMs)
{
    m_state->connectionName = connectionName;
}

DBusNotificationSender::~DBusNotificationSender() = default;

void DBusNotificationSender::send(const Notification& notification)
{
    std::shared_ptr<State> state = m_state;
    if (state->delayMs <= 0) {
        state->deliver(state, notification);
        return;
    }
    QTimer::singleShot(state->delayMs, [state, notification] { state->deliver(state, notification); });
}

void DBusNotificationSender::probeServer(const QDBusConnection& connection, QObject* context,
                                         std::function<void(bool)> done)
{
    if (!connection.isConnected()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(false); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(methodCall("GetCapabilities"), kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] { watcher->deleteLater(); });
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] { done(!watcher->isError()); });
}

} // namespace kv
