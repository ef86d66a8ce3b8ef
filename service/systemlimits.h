#pragma once

#include <QtGlobal>

// What the service asks of the operating system about its own limits and
// sockets. systemlimits_posix.cpp implements it for Linux and other POSIX
// systems.

// The number of files the process may have open (its soft limit), or -1 when
// there is no limit. raiseOpenFileLimit() first raises the soft limit to the
// hard limit, as servers do, and returns the limit then in force.
qint64 openFileLimit();
qint64 raiseOpenFileLimit();

// Lets up to the system's largest backlog of connections wait on the
// listening socket `fd` for their accept (the system caps the value it is
// given at its own maximum). False when the system refused.
bool setListenBacklogToMaximum(qintptr fd);

enum class AcceptFailure {
    None,
    NothingWaiting,   // no connection is waiting (or the call was interrupted)
    OutOfResources,   // no descriptor or memory for it now: try again later
    ConnectionFailed, // that connection failed before it was taken: try the next
};

// Takes one waiting connection from the listening socket `fd` without
// blocking and returns its descriptor (closed on exec), or -1 and the reason.
qintptr acceptConnection(qintptr fd, AcceptFailure *failure);

// Closes a connection's descriptor that no socket object has adopted.
void closeConnection(qintptr fd);

// Hands the free memory of the allocator (every thread's arena) back to the
// system.
void releaseFreeMemory();
