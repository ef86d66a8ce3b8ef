#pragma once

// Process-wide bookkeeping of connection threads, used at program exit.
//
// Every LibroThread counts itself in for the whole of its run() body. The
// listener keeps no list of its threads, so this counter is how the exit path
// learns that work is still going on.
//
// All functions are safe to call from any thread.

// Counts the calling connection thread in; pair with unregisterConnectionThread().
void registerConnectionThread();

// Counts the calling connection thread out and wakes waiters when none is left.
void unregisterConnectionThread();

// Number of connection threads whose run() has not returned yet.
int runningConnectionThreads();

// Blocks until no connection thread runs, or until timeoutMs passes (negative:
// no limit). Returns true when none runs any more.
bool waitForConnectionThreads(int timeoutMs = -1);

// RAII helper: counts a connection thread in for the lifetime of the object.
class ConnectionThreadScope
{
public:
    ConnectionThreadScope() { registerConnectionThread(); }
    ~ConnectionThreadScope() { unregisterConnectionThread(); }
    ConnectionThreadScope(const ConnectionThreadScope &) = delete;
    ConnectionThreadScope &operator=(const ConnectionThreadScope &) = delete;
};
