#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTcpSocket;

// The command dispatch: turns one request text into the reply text that the
// connection thread writes back.
//
// A request is "|"-separated fields, the first being the command code. A
// reply is the reply code, "|", the request's first field and, when there is
// one, "|" and a value. The dispatch itself answers "96" to short or unknown
// requests and "NO-RETURN" (nothing is written) to empty ones.

// The reply that tells the connection thread to write nothing.
inline const char kNoReturn[] = "NO-RETURN";

// Reply codes.
inline const char kReplyDone[] = "00";
inline const char kReplyFailed[] = "94";
inline const char kReplyMissingValue[] = "95";
inline const char kReplyUnknownCommand[] = "96";
inline const char kReplyUnknownJob[] = "98";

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

// Builds a reply: the code trimmed; then, if `a` is not empty, "|" and `a`
// trimmed; then, only if `a` was added and `b` is not empty, "|" and `b`
// trimmed. Emptiness is tested before trimming, so a value of blanks still
// adds a "|".
QString composeReply(const QString &code, const QString &a, const QString &b = QString());

// The missing-value rule: true when the request carries a second field.
// Handlers that need a value answer composeReply("95", fields[0]) otherwise.
bool hasValue(const QStringList &fields);

// The identify command ("110").
QString identifyCommand(const QStringList &fields, QTcpSocket *socket);
// The shut-down command ("170"): asks the main event loop to exit with code 0.
QString shutDownCommand(const QStringList &fields, QTcpSocket *socket);
// The file digest command ("180"): SHA-1 of the file named by field 2.
QString fileDigestCommand(const QStringList &fields, QTcpSocket *socket);

// What identify needs to know about one network interface.
struct InterfaceInfo {
    bool up = false;
    bool loopback = false;
    QString hardwareAddress;
    QStringList addresses; // address entries in platform order, as text
};

// The machine's interfaces in the order the platform lists them.
QList<InterfaceInfo> systemInterfaces();

// The identity report for a list of interfaces: JSON in the indented form with
// "ipAddress", "macAddress" and "version". The first interface that is up, is
// not loopback and has an address entry gives the hardware address and its
// first address; without one the report says "MAC-NOTFOUND" and "0.0.0.0".
QByteArray identityReport(const QList<InterfaceInfo> &interfaces);

// SHA-1 of a regular file as 40 lower-case hexadecimal digits, read in chunks
// of 8192 bytes. Returns an empty string when the path is not a regular file,
// cannot be opened, or a read fails.
QString fileSha1(const QString &path);
