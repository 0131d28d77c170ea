/*
 * Turns SIGTERM, SIGINT and SIGHUP into quitRequested through a socket pair. The handler writes
 * the signal number as one byte into one end, and a notifier on the other end wakes the event
 * loop, which reads it. Only the first watcher constructed installs anything, and its destructor
 * restores the default handling.
 */
#include "core/store/QuitWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {

namespace {

int g_fds[2] = {-1, -1};
QuitWatcher* g_instance = nullptr;

void onSignal(int sig)
{
    // The interrupted code may be reading errno, so the write must not leave its own value behind.
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

QuitWatcher::QuitWatcher(QObject* parent)
    : QObject(parent)
{
    if (g_instance)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    g_instance = this;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitWatcher::readSignal);
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

QuitWatcher::~QuitWatcher()
{
    if (g_instance != this)
        return;
    for (int sig : kSignals)
        ::signal(sig, SIG_DFL);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
    g_instance = nullptr;
}

QuitWatcher* QuitWatcher::instance()
{
    return g_instance;
}

void QuitWatcher::readSignal()
{
    char byte = 0;
    if (::read(g_fds[1], &byte, 1) == 1)
        emit quitRequested(int(byte));
}

} // namespace kv
