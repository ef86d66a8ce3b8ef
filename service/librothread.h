#pragma once

#include <QByteArray>
#include <QThread>
#include <QTcpSocket>

class StopSignal;

// Wait times of a connection, in milliseconds.
inline constexpr int kReadWaitMs = 120000;      // one wait for request data
inline constexpr int kWriteWaitMs = 20000;      // writing the reply
inline constexpr int kDisconnectWaitMs = 500;   // the closing handshake

// The stack of a connection thread, instead of the system's default of
// usually 8 MiB. The deepest need is a job description nested as deep as the
// JSON reader allows (1023 levels), read and converted recursively: it takes
// between 256 and 384 KiB, so 1 MiB leaves a margin of more than two and a
// half. The sanitizer builds have larger frames. (A smaller stack would not
// save memory after a burst: the C library keeps the stacks of ended threads
// for reuse up to a total size, so smaller stacks means more of them kept.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr unsigned kConnectionStackBytes = 4u * 1024 * 1024;
#else
inline constexpr unsigned kConnectionStackBytes = 1024u * 1024;
#endif

// The largest request a connection may send: 64 MiB. A real job description
// (the largest book has a few dozen columns and lookup tables of some
// thousands of codes) is well under 1 MiB even in Base64, so this leaves a
// margin of more than sixty times while keeping one peer from filling the
// service's memory. A connection whose request grows beyond it is closed
// without a reply, and a warning is logged.
inline constexpr int kMaxRequestBytes = 64 * 1024 * 1024;

// One connection: reads one request up to "#CQ#", hands it to the command
// dispatch, writes the reply in Latin-1 and closes the connection.
//
// Created by LibroServer in the main thread with the listener as parent; its
// own `finished` signal deletes it. The socket is created inside run(), so it
// lives in this thread. `stop` is the listener's stop signal (or null): once
// it is raised the thread abandons a request it is still reading.
class LibroThread : public QThread
{
    Q_OBJECT

public:
    LibroThread(qintptr socketDescriptor, QObject *parent, int readWaitMs = kReadWaitMs,
                int writeWaitMs = kWriteWaitMs, int disconnectWaitMs = kDisconnectWaitMs,
                const StopSignal *stop = nullptr, int maxRequestBytes = kMaxRequestBytes);

    // Writes `reply` in Latin-1 (characters outside it become "?") to a
    // connected socket, waits up to writeWaitMs for it to leave, then
    // disconnects, waiting up to disconnectWaitMs. Used for every reply; the
    // validate command calls it to answer before its job runs. When called
    // from a connection thread the thread's own wait times apply.
    static void sendReply(QTcpSocket *socket, const QString &reply);

signals:
    void error(QTcpSocket::SocketError socketError);

protected:
    void run() override;

private:
    qintptr m_socketDescriptor;
    int m_readWaitMs;
    int m_writeWaitMs;
    int m_disconnectWaitMs;
    const StopSignal *m_stop;
    int m_maxRequestBytes;
};
