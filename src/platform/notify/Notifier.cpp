/*
 * Builds the day's desktop notifications and runs that search at most once per local calendar day,
 * keeping a date mark in the user defaults file. runChecks copies what the worker needs, and the
 * worker locks, re-reads and writes the mark before building the list with dueNotifications. The
 * list is handed back and posted through one process-wide sender, which is created on first use as
 * a D-Bus sender unless a test has installed another.
 */
#include "platform/notify/Notifier.h"

#include "core/finance/Anomalies.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/model/WorkerTask.h"
#include "core/store/AppStore.h"
#include "platform/notify/DBusNotificationSender.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QSettings>
#include <QUuid>

namespace kv {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString shortDate(const QDateTime& instant)
{
    return Anomalies::abbreviatedDate(dates::localDate(instant));
}

// Both ends inclusive; an instant already past is outside.
bool withinDays(const QDateTime& date, const QDateTime& now, int days)
{
    // An example with now at 10:00 and days 3: a date at 09:00 today is already past and skipped,
    // while a date exactly three days on at 10:00 still counts.
    return date.isValid() && date >= now && date <= dates::addDays(now, days);
}

} // namespace

QString Notifier::dayMark(const QDateTime& now)
{
    return dates::localDate(now).toString(QStringLiteral("yyyy-MM-dd"));
}

QList<Notification> Notifier::dueNotifications(const AppData& data, const QDateTime& now)
{
    const QString symbol = Currencies::symbol(data.settings.baseCurrency);
    QList<Notification> out;

    for (const RecurringRule& rule : data.recurring) {
        if (!rule.enabled || !withinDays(rule.nextDate, now, kRecurringWindowDays))
            continue;
        out.append({QStringLiteral("Upcoming: ") + rule.name,
                    toString(rule.type) + QLatin1Char(' ') + money::format(rule.amount, symbol) +
                        QStringLiteral(" due ") + shortDate(rule.nextDate),
                    newId()});
    }

    for (const Debt& debt : data.debts) {
        if (debt.settled || !debt.dueDate || !withinDays(*debt.dueDate, now, kDebtWindowDays))
            continue;
        const QString who = debt.title.isEmpty() ? debt.counterparty : debt.title;
        // The remaining amount is converted into the base currency at money::rate for the debt's
        // currency, so it can be shown with the base currency's symbol.
        const double remaining = debt.remaining() * money::rate(data, debt.currency);
        out.append({QStringLiteral("Debt due soon: ") + who,
                    money::format(remaining, symbol) + QStringLiteral(" remaining, due ") + shortDate(*debt.dueDate),
                    newId()});
    }

    const QList<Anomaly> anomalies = Anomalies::anomalies(data, now);
    // Only the first kMaxAnomalies are kept, in the order Anomalies::anomalies returns them. With
    // five anomalies, three are posted.
    for (qsizetype i = 0; i < anomalies.size() && i < kMaxAnomalies; ++i)
        out.append({QStringLiteral("Heads up"), anomalies[i].text, newId()});
    return out;
}

void Notifier::runChecks(AppStore& store, QObject* context, std::function<void(RunResult)> done)
{
    // The disabled case never touches the day mark or the worker. done is still queued on context,
    // so it always arrives from the event loop and not from inside this call.
    if (!store.data().settings.notificationsEnabled) {
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done)] {
                if (done)
                    done({Outcome::Disabled, 0});
            },
            Qt::QueuedConnection);
        return;
    }
    struct Checked
    {
        RunResult result;
        QList<Notification> due;
    };
    const QSettings& defaults = store.userDefaults().settings();
    // The worker gets only copies: the settings file name and format, a snapshot of the data and
    // the time. It never reads the store or this thread's QSettings object.
    WorkerTask::start<Checked>(
        nullptr, context,
        [file = defaults.fileName(), format = defaults.format(), snapshot = store.data(),
         now = Clock::now()](const WorkerTask::CancelCheck&) {
            // One look-and-mark at a time in this program; QSettings locks the file against others.
            static QMutex marking;
            const QMutexLocker lock(&marking);
            QSettings mark(file, format);
            const QLatin1String key(UserDefaults::kNotifyLastRun);
            mark.sync(); // another instance's run (or a settings switch) may have written it since
            const QString today = dayMark(now);
            // A mark equal to today means an earlier call already ran the checks today, whether
            // from this process or from another one.
            if (mark.value(key).toString() == today)
                return Checked{{Outcome::AlreadyRanToday, 0}, {}};
            // Marked before anything is posted: a run cut short still uses the day up.
            mark.setValue(key, today);
            mark.sync();
            QList<Notification> due = dueNotifications(snapshot, now);
            return Checked{{Outcome::Ran, int(due.size())}, std::move(due)};
        },
        [done](const Checked& checked) {
            // Posting happens in the result callback, not on the worker, so the sender slot is
            // only used from the caller's side.
            for (const Notification& n : checked.due)
                sender().send(n);
            if (done)
                done(checked.result);
        },
        [done](const Error& error) {
            // A failed check is reported to done as Disabled with nothing posted.
            qWarning().noquote() << "The day's notifications could not be checked:" << error.message;
            if (done)
                done({Outcome::Disabled, 0});
        });
}

void Notifier::notify(const QString& title, const QString& body, const QString& id)
{
    sender().send({title, body, id});
}

void Notifier::requestAuthorization(QObject* context, std::function<void(bool)> done)
{
    DBusNotificationSender::probeServer(QDBusConnection::sessionBus(), context, std::move(done));
}

std::shared_ptr<NotificationSender>& Notifier::senderSlot()
{
    static std::shared_ptr<NotificationSender> slot;
    return slot;
}

NotificationSender& Notifier::sender()
{
    std::shared_ptr<NotificationSender>& slot = senderSlot();
    // The first use creates the desktop sender with its default one-second delay. After
    // setSenderForTesting(nullptr), the next call creates a fresh one.
    if (!slot)
        slot = std::make_shared<DBusNotificationSender>();
    return *slot;
}

void Notifier::setSenderForTesting(std::shared_ptr<NotificationSender> sender)
{
    senderSlot() = std::move(sender);
}

} // namespace kv
