// POSIX side of service/systemlimits.h.
#include "service/systemlimits.h"

#include <cerrno>
#include <climits>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

qint64 softLimit(const rlimit &limit)
{
    // RLIM_INFINITY becomes -1, the header's value for no limit.
    return limit.rlim_cur == RLIM_INFINITY ? -1 : qint64(limit.rlim_cur);
}

} // namespace

qint64 openFileLimit()
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    return softLimit(limit);
}

qint64 raiseOpenFileLimit()
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // Only a soft limit below the hard one is raised. If setrlimit refuses, the unchanged soft
    // limit is returned; for example, soft 1024 and hard 524288 give 524288.
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return softLimit(limit);
}

bool setListenBacklogToMaximum(qintptr fd)
{
    // Listening again on a listening socket only changes its backlog; the
    // kernel takes the smaller of the value and its own maximum.
    return ::listen(int(fd), INT_MAX) == 0;
}

qintptr acceptConnection(qintptr fd, AcceptFailure *failure)
{
    for (;;) {
        // SOCK_CLOEXEC sets close-on-exec in the same call, and no peer address is asked for.
        const int connection = ::accept4(int(fd), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            *failure = AcceptFailure::None;
            return connection;
        }
        switch (errno) {
        case EINTR:
            // An interrupted accept is tried again rather than reported.
            continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            *failure = AcceptFailure::NothingWaiting;
            return -1;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            *failure = AcceptFailure::OutOfResources;
            return -1;
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EOPNOTSUPP:
            // That connection failed or was refused: the next may be fine.
            *failure = AcceptFailure::ConnectionFailed;
            return -1;
        // Any other error is reported as nothing waiting.
        default:
            *failure = AcceptFailure::NothingWaiting;
            return -1;
        }
    }
}

void closeConnection(qintptr fd)
{
    // Negative descriptors, such as a failed accept's -1, are ignored.
    if (fd >= 0)
        ::close(int(fd));
}

// Trims only with glibc; built against another C library it does nothing.
void releaseFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
