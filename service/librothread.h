#pragma once

#include <QByteArray>
#include <QThread>
#include <QTcpSocket>

// Wait times of a connection, in milliseconds.
inline constexpr int kReadWaitMs = 120000;      // one wait for request data
inline constexpr int kWriteWaitMs = 20000;      // writing the reply
inline constexpr int kDisconnectWaitMs = 500;   // the closing handshake

// One connection: reads one request up to "#CQ#", hands it to the command
// dispatch, writes the reply in Latin-1 and closes the connection.
//
// Created by LibroServer in the main thread with the listener as parent; its
// own `finished` signal deletes it. The socket is created inside run(), so it
// lives in this thread. `stopFd` is the listener's stop descriptor: once it
// becomes readable the thread abandons a request it is still reading.
class LibroThread : public QThread
{
    Q_OBJECT

public:
    LibroThread(qintptr socketDescriptor, QObject *parent, int readWaitMs = kReadWaitMs,
                int writeWaitMs = kWriteWaitMs, int disconnectWaitMs = kDisconnectWaitMs,
                int stopFd = -1);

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
    // Reads the request bytes as the read loop describes; returns false when
    // the listener is stopping and the request is to be dropped.
    bool readRequest(QTcpSocket *socket, QByteArray *buffer);

    qintptr m_socketDescriptor;
    int m_readWaitMs;
    int m_writeWaitMs;
    int m_disconnectWaitMs;
    int m_stopFd;
};
