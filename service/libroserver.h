#pragma once

#include "service/librothread.h"

#include <QTcpServer>

#include <functional>

// The fixed address of the service: 127.0.0.1, port 1984.
inline constexpr quint16 kServicePort = 1984;

// The TCP listener. Every accepted connection gets a LibroThread of its own,
// parented to the listener and deleted by its own `finished` signal; the
// listener records nothing else. Lives in the main thread. The wait times are
// passed to every connection thread (tests shorten them).
//
// Destroying the listener stops listening, makes threads still reading drop
// their request, asks running jobs to stop (the function given to
// setCancelJobs, by whoever owns the jobs) and waits for
// every connection thread it started, so that no thread object is destroyed
// while its thread runs.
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

    // Stops listening and waits for the connection threads as described above.
    // Called by the destructor; safe to call more than once.
    void shutDown();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    int m_readWaitMs;
    int m_writeWaitMs;
    int m_disconnectWaitMs;
    int m_stopFd;
    std::function<void()> m_cancelJobs;
};
