/*
 * Records where the GUI thread is whenever another thread asks. install registers a handler for
 * SIGRTMIN + 4 and remembers the calling thread. sample sends that signal to it, and the handler
 * writes the thread's backtrace and a time into a shared ring of 8192 slots. print reads the slots
 * whose time falls inside a window, groups them by their innermost frames and logs the groups,
 * most frequent first. install must run on the GUI thread before any sample, and without a
 * positive KV_STALLS_STACKS the other calls do nothing.
 */
#include "StackSampler.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

namespace kv::bench {

namespace {

constexpr int kDepth = 48;
constexpr int kSamples = 8192;
constexpr int kShown = 18; // innermost frames printed and grouped on

struct Sample
{
    // Cleared before the frames are written and published with release afterwards. print loads it
    // with acquire and skips a slot whose time is 0, because 0 lies before any window.
    std::atomic<qint64> at{0}; // steady clock, ns; 0 while being written
    int depth = 0;
    void* frames[kDepth] = {};
};

Sample g_samples[kSamples];
std::atomic<int> g_next{0};
pthread_t g_gui;
std::atomic<bool> g_installed{false};

qint64 nanos(StallClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void noteStack(int)
{
    // The interrupted code may be about to read errno, so the handler puts it back as it found it.
    const int saved = errno;
    // Slots are claimed from an ever-growing counter modulo 8192, so after 8192 samples the oldest
    // are overwritten.
    Sample& s = g_samples[g_next.fetch_add(1, std::memory_order_relaxed) % kSamples];
    s.at.store(0, std::memory_order_relaxed);
    s.depth = backtrace(s.frames, kDepth);
    s.at.store(nanos(StallClock::now()), std::memory_order_release);
    errno = saved;
}

QByteArray frameName(void* frame)
{
    Dl_info info{};
    if (!dladdr(frame, &info) || !info.dli_fname)
        return QByteArray::number(quintptr(frame), 16);
    const char* file = std::strrchr(info.dli_fname, '/');
    QByteArray out = file ? file + 1 : info.dli_fname;
    // The offset is taken from the module's load base, so the same code gives the same offset even
    // when its raw address differs.
    const quintptr offset = quintptr(frame) - quintptr(info.dli_fbase);
    out += "+0x" + QByteArray::number(offset, 16);
    if (info.dli_sname) {
        int status = 0;
        // __cxa_demangle returns malloc'd memory, which is freed here. A failed demangle falls
        // back to the raw symbol, and names are cut to 160 characters.
        std::unique_ptr<char, decltype(&std::free)> plain(
            abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
        out += "  " + QByteArray(status == 0 && plain ? plain.get() : info.dli_sname).left(160);
    }
    return out;
}

} // namespace

int StackSampler::thresholdMs()
{
    // Read once. An unset or non-numeric variable gives 0.
    static const int ms = qEnvironmentVariableIntValue("KV_STALLS_STACKS");
    return ms;
}

void StackSampler::install()
{
    if (thresholdMs() <= 0)
        return;
    void* warm[4];
    backtrace(warm, 4); // loads the unwinder now, not inside the handler
    g_gui = pthread_self();
    struct sigaction action
    {
    };
    action.sa_handler = noteStack;
    // SA_RESTART lets a system call the signal interrupts carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGRTMIN + 4, &action, nullptr);
    g_installed = true;
}

void StackSampler::sample()
{
    if (g_installed)
        pthread_kill(g_gui, SIGRTMIN + 4);
}

void StackSampler::print(StallClock::time_point from, StallClock::time_point to)
{
    if (!g_installed)
        return;
    std::map<std::vector<void*>, int> stacks;
    std::map<std::vector<void*>, qint64> firstAt;
    int total = 0;
    for (Sample& s : g_samples) {
        const qint64 at = s.at.load(std::memory_order_acquire);
        if (at < nanos(from) || at > nanos(to))
            continue;
        // The first frames are the handler's own; the innermost ones say where the thread is.
        const int first = std::min(2, s.depth);
        // Up to 18 frames after those two form the grouping key, so two samples count as one stack
        // only when all these frames match.
        const std::vector<void*> stack(s.frames + first, s.frames + std::min(s.depth, first + kShown));
        stacks[stack]++;
        const auto seen = firstAt.find(stack);
        if (seen == firstAt.end() || seen->second > at)
            firstAt[stack] = at;
        ++total;
    }
    std::vector<std::pair<int, const std::vector<void*>*>> order;
    for (const auto& [stack, count] : stacks)
        order.emplace_back(count, &stack);
    // Sorted by count alone, and at most 40 groups are printed.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    qInfo("  %d samples of the GUI thread while it did not answer", total);
    for (size_t i = 0; i < order.size() && i < 40; ++i) {
        qInfo("  -- %d samples, the first at +%.0f ms:", order[i].first,
              double(firstAt[*order[i].second] - nanos(from)) / 1e6);
        for (void* frame : *order[i].second)
            qInfo("     %s", frameName(frame).constData());
    }
}

} // namespace kv::bench
