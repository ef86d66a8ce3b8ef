#pragma once

#include "service/librothread.h"
#include "service/socketwait.h"

#include <QHostAddress>
#include <QTcpServer>

#include <functional>

class QSocketNotifier;
class QTimer;

// The fixed address of the service: 127.0.0.1, port 1984.
inline constexpr quint16 kServicePort = 1984;

// Descriptors one connection thread may hold at once: its socket and its
// event dispatcher's wake-up descriptor, and for a job the ledger, the key
// database, the detail file and an output file being written, with a margin.
inline constexpr int kDescriptorsPerConnection = 8;
// Descriptors kept apart for the rest of the process (the listener, the
// signal pipe, the event loop, libraries, the start-up sweep).
inline constexpr int kReservedDescriptors = 64;
// The most connection threads at once, whatever the open-file limit.
inline constexpr int kMaxConnectionCeiling = 2048;

// The most connection threads that fit in `openFileLimit` descriptors (-1:
// no limit), at least one.
int connectionCeilingFor(qint64 openFileLimit);

// The TCP listener. Every accepted connection gets a LibroThread of its own,
// parented to the listener and deleted by its own `finished` signal. Lives in
// the main thread. The wait times are passed to every connection thread
// (tests shorten them).
//
// The listener accepts connections itself rather than through QTcpServer, so
// that it can stop: at most connectionCeiling() connection threads run at
// once. At the ceiling it takes no more connections (they wait in the
// system's backlog, which listen() sets to its maximum) until a thread ends.
// When a connection cannot be accepted for want of descriptors, or its thread
// cannot be started, the listener pauses briefly; a connection whose thread
// did not start is closed at once. Each of these episodes logs one warning.
// Running jobs go on untouched.
//
// Destroying the listener stops listening, makes threads still reading drop
// their request, asks running jobs to stop (the function given to
// setCancelJobs, by whoever owns the jobs) and waits for every connection
// thread it started, so that no thread object is destroyed while its thread
// runs.
class LibroServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit LibroServer(QObject *parent = nullptr, int readWaitMs = kReadWaitMs,
                         int writeWaitMs = kWriteWaitMs, int disconnectWaitMs = kDisconnectWaitMs);
    ~LibroServer() override;

    // The function that asks every running validation job to stop; called
    // on shut down before the wait, so that jobs stop after their current
    // record instead of holding the process. It must not block on the jobs.
    void setCancelJobs(std::function<void()> cancelJobs) { m_cancelJobs = std::move(cancelJobs); }

    // QTcpServer::listen, then the backlog at the system's maximum and the
    // listener's own accepting. Hides the base class function: call it on a
    // LibroServer.
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);

    // The ceiling on connection threads; by default connectionCeilingFor()
    // the open-file limit in force when the listener was made.
    int connectionCeiling() const { return m_ceiling; }
    void setConnectionCeiling(int threads);
    // Connection threads started and not yet finished.
    int activeConnections() const { return m_active; }

    // For tests: makes the start of every n-th connection thread fail (0:
    // none), as it fails when the system has no thread to give.
    void setFailingThreadStarts(int everyNth) { m_failEvery = everyNth; }

    // Stops listening, makes threads still reading drop their request, asks
    // running jobs to stop and waits up to waitMs (negative: no limit) for
    // every connection thread. True when all have ended; otherwise the
    // listener must not be destroyed (a thread object would go while its
    // thread runs): the process has to end without it. Called by the
    // destructor without a limit; safe to call more than once.
    bool shutDown(int waitMs = -1);

protected:
    // Starts the connection thread for an accepted descriptor, or closes the
    // descriptor when the thread cannot be started.
    void incomingConnection(qintptr socketDescriptor) override;

private:
    enum class Pause { None, Ceiling, Resources };

    void acceptPending();
    void stopAccepting(Pause reason);
    void restartAccepting();
    void connectionFinished();
    void scheduleMemoryRelease();

    int m_readWaitMs;
    int m_writeWaitMs;
    int m_disconnectWaitMs;
    StopSignal m_stop;
    int m_ceiling;
    int m_active = 0;
    int m_failEvery = 0;
    quint64 m_starts = 0;
    Pause m_pause = Pause::None;
    bool m_warnedCeiling = false;
    bool m_warnedResources = false;
    bool m_warnedThreadStart = false;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer *m_retryTimer = nullptr;
    QTimer *m_releaseTimer = nullptr;
    std::function<void()> m_cancelJobs;
};
