#include "service/librothread.h"

#include "service/dispatch.h"
#include "service/socketwait.h"
#include "service/systemlimits.h"
#include "service/threadregistry.h"

#include <QDeadlineTimer>
#include <QDebug>

namespace {

const char kTerminator[] = "#CQ#";
const int kTerminatorLength = 4;
const int kReadChunk = 65536;

// Appends every byte that can be read now, but stops once the buffer holds
// more than `limit` bytes. Sets *peerClosed when the peer has closed its
// sending side or the connection failed: no more data will come.
void appendAvailable(qintptr socket, QByteArray *buffer, bool *peerClosed, int limit)
{
    char chunk[kReadChunk];
    while (buffer->size() <= limit) {
        const qint64 room = qint64(limit) + 1 - buffer->size();
        const qint64 n = receiveAvailable(socket, chunk, qMin<qint64>(qint64(sizeof chunk), room));
        if (n > 0) {
            buffer->append(chunk, int(n));
            continue;
        }
        if (n < 0)
            *peerClosed = true;
        return;
    }
}

} // namespace

LibroThread::LibroThread(qintptr socketDescriptor, QObject *parent, int readWaitMs, int writeWaitMs,
                         int disconnectWaitMs, const StopSignal *stop, int maxRequestBytes)
    : QThread(parent)
    , m_socketDescriptor(socketDescriptor)
    , m_readWaitMs(readWaitMs)
    , m_writeWaitMs(writeWaitMs)
    , m_disconnectWaitMs(disconnectWaitMs)
    , m_stop(stop)
    , m_maxRequestBytes(maxRequestBytes)
{
}

void LibroThread::run()
{
    ConnectionThreadScope counted;

    QTcpSocket socket;
    if (!socket.setSocketDescriptor(m_socketDescriptor, QAbstractSocket::ConnectedState,
                                    QIODevice::ReadWrite)) {
        emit error(socket.error());
        // The descriptor is still ours when the socket did not adopt it.
        closeConnection(m_socketDescriptor);
        return;
    }

    // The request is read from the descriptor directly rather than through
    // QTcpSocket: the socket closes itself as soon as it sees the end of the
    // stream, which would leave no way to answer a peer that sent its request
    // and then shut down its sending side.
    const qintptr fd = socket.socketDescriptor();
    QByteArray buffer;
    bool keepReading = true;
    bool peerClosed = false;
    int previousTextLength = 0;
    int searchFrom = 0;
    int nul = -1;          // first NUL byte of the buffer, once seen
    int nulSearchFrom = 0; // bytes before this hold no NUL
    for (;;) {
        // An ended stream answers every wait at once.
        if (!peerClosed) {
            const WaitResult waited = waitReadable(fd, m_stop, m_readWaitMs);
            if (waited == WaitResult::Stopped)
                return; // the service is shutting down: drop the request
            if (waited == WaitResult::Readable)
                appendAvailable(fd, &buffer, &peerClosed, m_maxRequestBytes);
        }
        if (buffer.size() > m_maxRequestBytes) {
            // Dropped unanswered: the socket closes when it goes out of scope.
            qWarning() << "Solicitud descartada: supera" << m_maxRequestBytes << "bytes";
            return;
        }
        if (buffer.isEmpty() || !keepReading)
            break;
        if (buffer.indexOf(kTerminator, searchFrom) >= 0)
            break;
        searchFrom = qMax(0, buffer.size() - (kTerminatorLength - 1));
        // The request text ends at the first NUL, so only bytes before it
        // count as new text. Only the bytes added since the last pass are
        // searched, so a request arriving in many small pieces costs no more
        // than one read of it.
        if (nul < 0) {
            nul = buffer.indexOf('\0', nulSearchFrom);
            nulSearchFrom = buffer.size();
        }
        const int textLength = nul < 0 ? buffer.size() : nul;
        if (textLength != previousTextLength) {
            previousTextLength = textLength;
            continue;
        }
        qDebug() << "Ocurrio una excepcion a la regla de lectura de socket";
        keepReading = false;
    }

    if (nul < 0)
        nul = buffer.indexOf('\0', nulSearchFrom);
    const QString request = QString::fromUtf8(buffer.constData(), nul < 0 ? buffer.size() : nul);
    const QString reply = dispatchRequest(request, &socket);
    if (reply != QLatin1String(kNoReturn))
        sendReply(&socket, reply);
}

void LibroThread::sendReply(QTcpSocket *socket, const QString &reply)
{
    int writeWaitMs = kWriteWaitMs;
    int disconnectWaitMs = kDisconnectWaitMs;
    if (const auto *self = qobject_cast<const LibroThread *>(QThread::currentThread())) {
        writeWaitMs = self->m_writeWaitMs;
        disconnectWaitMs = self->m_disconnectWaitMs;
    }
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;

    socket->write(reply.toLatin1());
    // Pushed out with flush() and a wait for room: waitForBytesWritten() would read
    // first and, seeing a half-closed peer, drop the connection unanswered.
    const QDeadlineTimer deadline(writeWaitMs);
    while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        socket->flush();
        if (socket->bytesToWrite() == 0 || socket->state() != QAbstractSocket::ConnectedState)
            break;
        if (!waitWritable(socket->socketDescriptor(), deadline))
            break;
    }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(disconnectWaitMs);
}
