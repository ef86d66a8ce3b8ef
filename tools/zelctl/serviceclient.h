#pragma once

#include <QString>
#include <QStringList>

// The service's TCP protocol as a client sees it: one request per
// connection to 127.0.0.1:1984, fields separated by "|" and closed by "|#CQ#";
// the reply is the reply code, the command code and at most one value, and
// ends when the service closes the connection.

namespace zelctl {

// Reply codes of the service.
inline const char kReplyDone[] = "00";
inline const char kReplyFailed[] = "94";
inline const char kReplyMissingValue[] = "95";
inline const char kReplyUnknownCommand[] = "96";
inline const char kReplyUnknownJob[] = "98";

// One request's outcome.
struct Reply {
    bool reached = false; // a connection was made and the service answered
    QString error;        // why the service was not reached (when !reached)
    QString code;         // reply code: "00", "94", "95", "96" or "98"
    QString command;      // the command field echoed by the service
    QString value;        // the value after the second "|", empty when none

    bool ok() const { return reached && code == QLatin1String(kReplyDone); }
};

// Sends one request (command code and, when not null, one value) and reads
// the reply. Blocking; `timeoutMs` bounds the connection and each wait for
// more reply bytes. A value must not contain "|" (the caller checks).
Reply sendRequest(const QString &command, const QString &value = QString(), int timeoutMs = 30000);

// True when the text can travel as one request field (no "|").
bool isSendable(const QString &value);

// The service's address, for messages.
QString serviceAddress();

// "the service at 127.0.0.1:1984 is not reachable (...)".
QString unreachableMessage(const Reply &reply);

} // namespace zelctl
