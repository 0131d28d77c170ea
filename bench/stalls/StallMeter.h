#pragma once

// How long the GUI thread did not answer, measured from outside it. A benchmark marks when an
// action starts and when it is over; the meters say how long the longest wait for the GUI thread
// was in between. That is what a user feels (the window does not redraw, a key does nothing, a
// screen reader gets no answer), whatever function takes the time.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <time.h>
#include <vector>

class QWidget;

namespace kv::bench {

using StallClock = std::chrono::steady_clock;

// Questions put to the GUI thread: when each was asked and when it was answered.
class AnswerLog
{
public:
    // `cpuMs`: the answering thread's processor time over the wait, where the asker can read it.
    void add(StallClock::time_point asked, StallClock::time_point answered, double cpuMs = 0);
    // The longest part of one wait that lies inside [from, to), in milliseconds; a question still
    // waiting counts up to `to`.
    double longestMs(StallClock::time_point from, StallClock::time_point to) const;
    // Every wait in [from, to) longer than `overMs`: when it began (ms after `from`) and how long it was.
    std::vector<std::pair<double, double>> waitsOver(double overMs, StallClock::time_point from,
                                                     StallClock::time_point to) const;
    // The most processor time the answering thread spent in one answered wait that overlaps
    // [from, to), in milliseconds: the wait's cost without what a busy machine adds to it.
    double mostCpuMs(StallClock::time_point from, StallClock::time_point to) const;
    void setWaitingSince(std::optional<StallClock::time_point> asked);
    int count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<StallClock::time_point, StallClock::time_point>> m_waits;
    std::vector<double> m_cpuMs; // beside m_waits
    std::optional<StallClock::time_point> m_waiting;
};

// A thread that posts a tiny event to the GUI thread every millisecond, each once the last one was
// delivered, and logs how late each was delivered and how much processor time the GUI thread spent
// meanwhile. Made on the GUI thread.
class EventPingMeter
{
public:
    EventPingMeter();
    ~EventPingMeter();
    EventPingMeter(const EventPingMeter&) = delete;
    EventPingMeter& operator=(const EventPingMeter&) = delete;

    const AnswerLog& log() const { return m_log; }

private:
    class Receiver;
    void run();

    AnswerLog m_log;
    clockid_t m_guiClock;
    std::unique_ptr<Receiver> m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::optional<StallClock::time_point> m_answer;
    double m_answerCpuMs = 0; // the GUI thread's processor time as it answered
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A thread that asks `window` for its extents over the accessibility bus, one call after the
// other, as a screen reader's process would: each round trip is answered by the GUI thread, where
// Qt's AT-SPI bridge runs. Does nothing when the bridge is off (see isRunning).
class BusExtentsProbe
{
public:
    explicit BusExtentsProbe(QWidget* window);
    ~BusExtentsProbe();
    BusExtentsProbe(const BusExtentsProbe&) = delete;
    BusExtentsProbe& operator=(const BusExtentsProbe&) = delete;

    // Asking, or about to, until the thread finds no bus to ask on.
    bool isRunning() const { return m_thread.joinable() && !m_ended; }
    // Why it does not run, when it does not.
    const QString& problem() const { return m_problem; }
    const AnswerLog& log() const { return m_log; }
    int failures() const { return m_failures.load(); }

private:
    void run(const QString& service, const QString& path);

    AnswerLog m_log;
    QString m_problem;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failures{0};
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

} // namespace kv::bench
