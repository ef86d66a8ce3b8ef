/*
 * Turns signals into a quit through a socket pair: the handler writes one byte into one end, and a
 * notifier on the other end wakes the main thread, which drains the bytes and quits the event
 * loop. The descriptors are process-global, so a second watcher finds them open and stays
 * inactive.
 */
#include "app/signalwatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFds[2] = {-1, -1};

extern "C" void handleTermination(int)
{
    // Restoring errno hides the write's side effect from the interrupted code; on a full
    // non-blocking socket the byte is dropped, since a pending byte already wakes the reader.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[0], &byte, 1);
    errno = savedErrno;
}

bool installHandler(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = handleTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

void restoreDefault(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    if (g_signalFds[0] >= 0)
        return; // one watcher per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
        g_signalFds[0] = g_signalFds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::onSignal);
    if (!installHandler(SIGTERM) || !installHandler(SIGINT)) {
        restoreDefault(SIGTERM);
        restoreDefault(SIGINT);
        delete m_notifier;
        m_notifier = nullptr;
    }
    m_active = m_notifier != nullptr;
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    restoreDefault(SIGTERM);
    restoreDefault(SIGINT);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signalFds[0]);
    ::close(g_signalFds[1]);
    g_signalFds[0] = g_signalFds[1] = -1;
}

void SignalWatcher::onSignal()
{
    char bytes[64];
    // Reading until the non-blocking socket is empty turns a burst of signals into one quit, and
    // no stale bytes wake the notifier again.
    while (::read(g_signalFds[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
