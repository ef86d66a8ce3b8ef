/*
 * Implements the client side of the service protocol with a blocking QTcpSocket: one connection
 * per request, to the loopback address on kServicePort. sendRequest writes the command, the
 * optional value and the "|#CQ#" terminator, and waits until all of it is written. It then reads
 * until the service closes the connection, and splits the reply at its first two "|" separators
 * into code, command and value. The remaining functions only format the address and the failures
 * for messages.
 */
#include "serviceclient.h"

#include "service/libroserver.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace zelctl {

QString serviceAddress()
{
    return QStringLiteral("127.0.0.1:") + QString::number(kServicePort);
}

QString unreachableMessage(const Reply &reply)
{
    return QStringLiteral("the service at ") + serviceAddress() + QStringLiteral(" is not reachable (")
        + reply.error + QStringLiteral(")");
}

bool isSendable(const QString &value)
{
    // A "|" would split the value into extra fields; no other character is refused.
    return !value.contains(QLatin1Char('|'));
}

Reply sendRequest(const QString &command, const QString &value, int timeoutMs)
{
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), kServicePort);
    if (!socket.waitForConnected(timeoutMs)) {
        reply.error = socket.errorString();
        return reply;
    }

    // The terminator follows a separating "|" so that it never becomes part
    // of the last value.
    QByteArray request = command.toUtf8();
    // A null value sends only the command, while an empty but non-null value still sends an empty
    // field: "170|#CQ#" versus "170||#CQ#".
    if (!value.isNull())
        request += '|' + value.toUtf8();
    request += "|#CQ#";
    socket.write(request);
    // write only queues the bytes, so this loop drains the buffer before any reply is awaited;
    // each wait is bounded by timeoutMs.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            reply.error = socket.errorString();
            return reply;
        }
    }

    // The reply ends when the service closes the connection.
    QByteArray bytes;
    for (;;) {
        bytes += socket.readAll();
        // Once the service has closed the connection, the loop ends after the last readAll.
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        if (!socket.waitForReadyRead(timeoutMs)) {
            bytes += socket.readAll();
            // A timeout while still connected is an error. A remote close, or a socket that is no
            // longer connected, means the reply is complete, and whatever was read is kept.
            if (socket.error() != QAbstractSocket::RemoteHostClosedError
                && socket.state() == QAbstractSocket::ConnectedState) {
                reply.error = QStringLiteral("no reply: ") + socket.errorString();
                return reply;
            }
            break;
        }
    }
    // A connection closed with no bytes counts as not reached.
    if (bytes.isEmpty()) {
        reply.error = QStringLiteral("the connection was closed without a reply");
        return reply;
    }

    // Replies are Latin-1; the value may itself hold "|" only in theory, so
    // everything after the second separator is the value.
    const QString text = QString::fromLatin1(bytes);
    // reached is set for any reply code, not only "00"; ok() is what tells success.
    reply.reached = true;
    reply.code = text.section(QLatin1Char('|'), 0, 0);
    reply.command = text.section(QLatin1Char('|'), 1, 1);
    // The position of the second separator. For "00|150|a|b" it is 6, giving code "00", command
    // "150" and value "a|b". When either separator is missing, the value stays empty.
    const int second = text.indexOf(QLatin1Char('|'), text.indexOf(QLatin1Char('|')) + 1);
    if (text.indexOf(QLatin1Char('|')) >= 0 && second >= 0)
        reply.value = text.mid(second + 1);
    return reply;
}

} // namespace zelctl
