#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>

// What a connection thread needs from the system's sockets beyond
// QTcpSocket: waiting for request data while the listener may ask every
// thread to stop, reading what has arrived without blocking, and waiting for
// room to write. One implementation per platform (socketwait_posix.cpp,
// socketwait_win.cpp). All functions may be called from any thread.

// The listener's stop signal: once raised it stays raised, and every wait
// for request data returns Stopped. Owned by the listener; the connection
// threads only wait on it, and are joined before it is destroyed.
class StopSignal
{
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    void raise();
    bool isRaised() const;

    // The descriptor a poll waits on (POSIX), or -1.
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
    std::atomic<bool> m_raised{false};
};

enum class WaitResult { Readable, TimedOut, Stopped };

// Waits up to timeoutMs for the socket to become readable (data, end of
// stream or an error), or for `stop` (may be null) to be raised.
WaitResult waitReadable(qintptr socket, const StopSignal *stop, int timeoutMs);

// Reads at most `size` bytes that have already arrived. Returns the number
// read (> 0), 0 when nothing is there yet, or -1 when the peer has closed its
// sending side or the connection failed: no more data will come.
qint64 receiveAvailable(qintptr socket, char *buffer, qint64 size);

// Waits until the socket can take more bytes, up to the deadline.
bool waitWritable(qintptr socket, const QDeadlineTimer &deadline);
