/*
 * Implements the POSIX socket waits with poll. The stop signal keeps an eventfd beside its flag,
 * so a wait for request data can wake on the socket or on a raised stop alike. waitReadable polls
 * both against one deadline, receiveAvailable reads with MSG_DONTWAIT, and waitWritable polls for
 * room to write.
 */
#include "service/socketwait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

StopSignal::StopSignal()
    : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

StopSignal::~StopSignal()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void StopSignal::raise()
{
    m_raised = true;
    // The event counter is never read back, so the descriptor stays readable
    // and every thread still waiting sees it.
    if (m_descriptor >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
    }
}

bool StopSignal::isRaised() const
{
    return m_raised;
}

WaitResult waitReadable(qintptr socket, const StopSignal *stop, int timeoutMs)
{
    // One deadline serves every retry, so a poll resumed after EINTR waits only the time left. A
    // negative timeoutMs gives a timer that never expires, and its remainingTime of -1 makes poll
    // wait without limit.
    QDeadlineTimer deadline(timeoutMs);
    const int stopFd = stop ? stop->descriptor() : -1;
    pollfd fds[2] = {{int(socket), POLLIN, 0}, {stopFd, POLLIN, 0}};
    const nfds_t count = stopFd >= 0 ? 2 : 1;
    for (;;) {
        const int rc = ::poll(fds, count, int(deadline.remainingTime()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return WaitResult::Readable; // let the read report the failure
        // Tested before the timeout and readable cases, so a raised stop wins even when request
        // data has also arrived.
        if (count == 2 && fds[1].revents != 0)
            return WaitResult::Stopped;
        if (rc == 0)
            return WaitResult::TimedOut;
        return WaitResult::Readable;
    }
}

qint64 receiveAvailable(qintptr socket, char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::recv(int(socket), buffer, size_t(size), MSG_DONTWAIT);
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // A recv result of 0 is the peer's end of stream and is reported as -1, like a failure.
        return -1;
    }
}

bool waitWritable(qintptr socket, const QDeadlineTimer &deadline)
{
    pollfd pfd = {int(socket), POLLOUT, 0};
    for (;;) {
        const int rc = ::poll(&pfd, 1, int(deadline.remainingTime()));
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0;
    }
}
