#include "service/socketwait.h"

#include <winsock2.h>

#include <algorithm>

namespace {

// Windows cannot poll a socket and an event together, so a wait for request
// data looks at the stop signal between slices of this length: the listener
// waits at most this long for a thread to see it.
const int kStopSliceMs = 50;

} // namespace

StopSignal::StopSignal() = default;

StopSignal::~StopSignal() = default;

void StopSignal::raise()
{
    m_raised = true;
}

bool StopSignal::isRaised() const
{
    return m_raised;
}

WaitResult waitReadable(qintptr socket, const StopSignal *stop, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (stop && stop->isRaised())
            return WaitResult::Stopped;
        const qint64 remaining = deadline.remainingTime();
        int slice = int(remaining);
        if (stop)
            slice = remaining < 0 ? kStopSliceMs : int(std::min<qint64>(remaining, kStopSliceMs));
        WSAPOLLFD fd = {};
        fd.fd = SOCKET(socket);
        fd.events = POLLRDNORM;
        const int rc = ::WSAPoll(&fd, 1, slice);
        if (rc < 0)
            return WaitResult::Readable; // let the read report the failure
        if (rc > 0)
            return WaitResult::Readable;
        if (deadline.hasExpired())
            return WaitResult::TimedOut;
    }
}

qint64 receiveAvailable(qintptr socket, char *buffer, qint64 size)
{
    // Non-blocking, as Qt leaves its sockets; set again so that a read can
    // never hold the thread.
    u_long nonBlocking = 1;
    ::ioctlsocket(SOCKET(socket), FIONBIO, &nonBlocking);
    const int n = ::recv(SOCKET(socket), buffer, int(std::min<qint64>(size, 1 << 30)), 0);
    if (n > 0)
        return n;
    if (n < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    return -1;
}

bool waitWritable(qintptr socket, const QDeadlineTimer &deadline)
{
    WSAPOLLFD fd = {};
    fd.fd = SOCKET(socket);
    fd.events = POLLWRNORM;
    return ::WSAPoll(&fd, 1, int(deadline.remainingTime())) > 0;
}
