#pragma once

#include "service/reply.h"

#include <QString>
#include <QStringList>

class QTcpSocket;

// The command dispatch: turns one request text into the reply text that the
// connection thread writes back.
//
// A request is "|"-separated fields, the first being the command code. The
// dispatch itself answers "96" to short or unknown requests and "NO-RETURN"
// (nothing is written) to empty ones.

// A command handler: takes every field of the request (untrimmed, the first
// being the command code) and the connection socket, returns the reply text.
// Runs in the connection thread; several handlers run at once. Only the
// validate command uses the socket (to answer before its job runs).
using CommandHandler = QString (*)(const QStringList &fields, QTcpSocket *socket);

struct CommandEntry {
    const char *code;
    CommandHandler handler;
};

// The constant command table, in code order. Exposed for tests.
int commandCount();
const CommandEntry &commandAt(int index);

// Returns the reply for a request text (the request as read, terminator and
// any following bytes included). Safe to call from any thread.
QString dispatchRequest(const QString &request, QTcpSocket *socket);

// The shut-down command ("170"): asks the main event loop to exit with code 0.
QString shutDownCommand(const QStringList &fields, QTcpSocket *socket);
// The file digest command ("180"): SHA-1 of the file named by field 2.
QString fileDigestCommand(const QStringList &fields, QTcpSocket *socket);
