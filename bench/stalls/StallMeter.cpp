/*
 * Measures how long the GUI thread takes to answer, using two meters that each run their own
 * thread and record every ask and answer in an AnswerLog. EventPingMeter posts a custom event to a
 * receiver on the GUI thread about once per millisecond, and it records the GUI thread's CPU time
 * over each wait. BusExtentsProbe calls GetExtents on the window's accessible object over the
 * accessibility bus, as a screen reader would. AnswerLog keeps the waits in the order they were
 * asked, plus the ask still waiting, under a mutex, and answers queries about a time window from
 * another thread.
 */
#include "StallMeter.h"

#include "StackSampler.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include <pthread.h>

namespace kv::bench {

namespace {

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::registerEventType());

double milliseconds(StallClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

void AnswerLog::add(StallClock::time_point asked, StallClock::time_point answered, double cpuMs)
{
    const std::lock_guard lock(m_mutex);
    m_waits.emplace_back(asked, answered);
    m_cpuMs.push_back(cpuMs);
    // An answer ends the outstanding ask, so longestMs stops counting it as pending.
    m_waiting.reset();
}

double AnswerLog::mostCpuMs(StallClock::time_point from, StallClock::time_point to) const
{
    const std::lock_guard lock(m_mutex);
    double most = 0;
    // Goes newest first and keeps the highest CPU time among waits that overlap the window. The
    // scan ends at the first wait asked more than 30 s before `from`, after that wait has been
    // checked.
    for (std::size_t i = m_waits.size(); i-- > 0;) {
        const auto& [asked, answered] = m_waits[i];
        if (answered > from && asked < to)
            most = std::max(most, m_cpuMs[i]);
        if (asked < from - std::chrono::seconds(30))
            break;
    }
    return most;
}

std::vector<std::pair<double, double>> AnswerLog::waitsOver(double overMs, StallClock::time_point from,
                                                            StallClock::time_point to) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::pair<double, double>> out;
    for (const auto& [asked, answered] : m_waits) {
        const StallClock::time_point a = std::max(asked, from);
        const StallClock::time_point b = std::min(answered, to);
        if (b > a && milliseconds(b - a) > overMs)
            out.emplace_back(milliseconds(a - from), milliseconds(b - a));
    }
    return out;
}

void AnswerLog::setWaitingSince(std::optional<StallClock::time_point> asked)
{
    const std::lock_guard lock(m_mutex);
    m_waiting = asked;
}

int AnswerLog::count() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_waits.size());
}

double AnswerLog::longestMs(StallClock::time_point from, StallClock::time_point to) const
{
    const std::lock_guard lock(m_mutex);
    StallClock::duration longest{0};
    const auto within = [&](StallClock::time_point asked, StallClock::time_point answered) {
        const StallClock::time_point a = std::max(asked, from);
        const StallClock::time_point b = std::min(answered, to);
        if (b > a)
            longest = std::max(longest, b - a);
    };
    // Waits are logged in the order they were asked; the ones that end before `from` are skipped
    // from the back.
    for (auto it = m_waits.rbegin(); it != m_waits.rend(); ++it) {
        within(it->first, it->second);
        if (it->first < from - std::chrono::seconds(30))
            break;
    }
    // A wait still open is counted up to `to`, so a GUI thread that is stuck at the end of the
    // window still shows.
    if (m_waiting)
        within(*m_waiting, to);
    return milliseconds(longest);
}

// ---------------------------------------------------------------- event pings

class EventPingMeter::Receiver : public QObject
{
public:
    explicit Receiver(EventPingMeter& meter)
        : m_meter(meter)
    {
    }

    bool event(QEvent* event) override
    {
        // Runs on the thread the meter was built on. Events other than the ping go to QObject.
        if (event->type() != kPing)
            return QObject::event(event);
        {
            const std::lock_guard lock(m_meter.m_mutex);
            m_meter.m_answer = StallClock::now();
            // Read on the GUI thread itself, this is the same CPU time that the meter thread reads
            // through m_guiClock.
            m_meter.m_answerCpuMs = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        }
        // Notified after the lock is released, so the woken thread does not block on it straight
        // away.
        m_meter.m_answered.notify_one();
        return true;
    }

private:
    EventPingMeter& m_meter;
};

EventPingMeter::EventPingMeter()
    : m_guiClock([] {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        return clock;
    }())
    , m_receiver(std::make_unique<Receiver>(*this))
    , m_thread([this] { run(); })
{
}

EventPingMeter::~EventPingMeter()
{
    // The stop wakes a thread that is waiting for an answer, and run() leaves when it finds
    // m_answer empty.
    m_stop = true;
    m_answered.notify_one();
    m_thread.join();
}

void EventPingMeter::run()
{
    while (!m_stop) {
        const StallClock::time_point asked = StallClock::now();
        // The GUI thread's CPU time at the ask, so the logged figure is the CPU it spent during
        // this wait. Asked at 1200.0 ms and answered at 1235.5 ms of CPU, the log records 35.5 ms
        // of work, even if the wait took longer.
        const double cpuAsked = cpuMs(m_guiClock);
        {
            const std::lock_guard lock(m_mutex);
            m_answer.reset();
        }
        m_log.setWaitingSince(asked);
        QCoreApplication::postEvent(m_receiver.get(), new QEvent(kPing));
        std::unique_lock lock(m_mutex);
        const auto answeredOrStopped = [this] { return m_answer.has_value() || m_stop; };
        // With sampling on, the wait runs in 2 ms slices. Once the threshold has passed since the
        // ask, each slice that ends unanswered asks for a stack, so a 50 ms threshold and a 70 ms
        // wait give about ten samples.
        if (const int sampleAfter = StackSampler::thresholdMs(); sampleAfter > 0) {
            const StallClock::time_point from = asked + std::chrono::milliseconds(sampleAfter);
            while (!m_answered.wait_for(lock, std::chrono::milliseconds(2), answeredOrStopped)) {
                if (StallClock::now() >= from)
                    StackSampler::sample();
            }
        } else {
            m_answered.wait(lock, answeredOrStopped);
        }
        if (!m_answer)
            break;
        const StallClock::time_point answered = *m_answer;
        const double cpuAnswered = m_answerCpuMs;
        lock.unlock();
        m_log.add(asked, answered, cpuAnswered - cpuAsked);
        // At most one ping per millisecond. After a longer wait, the next ping goes out at once.
        std::this_thread::sleep_until(asked + std::chrono::milliseconds(1));
    }
}

// ---------------------------------------------------------------- AT-SPI extents

BusExtentsProbe::BusExtentsProbe(QWidget* window)
{
    // Each failed check leaves m_problem set and starts no thread, so the destructor joins only
    // when one was started.
    if (!QAccessible::isActive()) {
        m_problem = QStringLiteral("the accessibility bridge is off");
        return;
    }
    // Qt's bridge talks on a connection of this name; the bus is the one it found through the
    // session bus.
    const QDBusConnection bridge(QStringLiteral("a11y"));
    if (!bridge.isConnected()) {
        m_problem = QStringLiteral("the accessibility bridge has no bus");
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    if (!iface) {
        m_problem = QStringLiteral("the window has no accessible interface");
        return;
    }
    // The path under which the bridge serves an object is its accessible's unique id.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    // baseService is the bridge connection's unique bus name, so the calls reach this process's
    // bridge.
    m_thread = std::thread([this, service = bridge.baseService(), path] { run(service, path); });
}

BusExtentsProbe::~BusExtentsProbe()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void BusExtentsProbe::run(const QString& service, const QString& path)
{
    // Asked here, off the GUI thread, as a screen reader's process finds the bus.
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().constFirst().toString();
    }
    // Without an address the probe records one failure and ends at once.
    if (address.isEmpty()) {
        ++m_failures;
        m_ended = true;
        return;
    }
    const QString name = QStringLiteral("kvStallProbe");
    {
        // A private connection under its own name, inside a block so the object is gone before
        // disconnectFromBus drops the name.
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        QDBusMessage extents = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                                              QStringLiteral("GetExtents"));
        extents << quint32(0); // screen coordinates
        while (!m_stop && bus.isConnected()) {
            const StallClock::time_point asked = StallClock::now();
            m_log.setWaitingSince(asked);
            // Blocks for up to 60 s. m_stop is checked only between calls, so the destructor can
            // wait that long for a call in flight.
            const QDBusMessage reply = bus.call(extents, QDBus::Block, 60000);
            if (reply.type() == QDBusMessage::ReplyMessage) {
                m_log.add(asked, StallClock::now());
            } else {
                // A failed call is not logged as a wait, and the pause keeps a bus that keeps
                // failing from being called in a tight loop.
                m_log.setWaitingSince(std::nullopt);
                ++m_failures;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    m_ended = true;
}

} // namespace kv::bench
