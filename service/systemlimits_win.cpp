// Windows side of service/systemlimits.h.
#include "service/systemlimits.h"

#include <winsock2.h>

#include <malloc.h>

qint64 openFileLimit()
{
    // Sockets and handles have no per-process limit of the POSIX kind.
    return -1;
}

qint64 raiseOpenFileLimit()
{
    return -1;
}

bool setListenBacklogToMaximum(qintptr fd)
{
    // Listening again on a listening socket only changes its backlog;
    // SOMAXCONN asks for the system's maximum.
    return ::listen(SOCKET(fd), SOMAXCONN) == 0;
}

qintptr acceptConnection(qintptr fd, AcceptFailure *failure)
{
    // The listening socket is non-blocking (Qt leaves it so), and so is
    // what it accepts; sockets are not inherited by programs started later
    // unless asked for.
    const SOCKET connection = ::accept(SOCKET(fd), nullptr, nullptr);
    if (connection != INVALID_SOCKET) {
        *failure = AcceptFailure::None;
        return qintptr(connection);
    }
    switch (::WSAGetLastError()) {
    case WSAEWOULDBLOCK:
    case WSAEINTR:
        *failure = AcceptFailure::NothingWaiting;
        return -1;
    case WSAEMFILE:
    case WSAENOBUFS:
        *failure = AcceptFailure::OutOfResources;
        return -1;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETDOWN:
        *failure = AcceptFailure::ConnectionFailed;
        return -1;
    default:
        *failure = AcceptFailure::NothingWaiting;
        return -1;
    }
}

void closeConnection(qintptr fd)
{
    ::closesocket(SOCKET(fd));
}

void releaseFreeMemory()
{
    ::_heapmin();
}
