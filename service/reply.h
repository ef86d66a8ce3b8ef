#pragma once

#include <QString>
#include <QStringList>

// The replies of the protocol. A reply is the reply code, "|", the request's
// first field and, when there is one, "|" and a value.

// The reply that tells the connection thread to write nothing.
inline const char kNoReturn[] = "NO-RETURN";

// Reply codes.
inline const char kReplyDone[] = "00";
inline const char kReplyFailed[] = "94";
inline const char kReplyMissingValue[] = "95";
inline const char kReplyUnknownCommand[] = "96";
inline const char kReplyUnknownJob[] = "98";

// Builds a reply: the code trimmed; then, if `a` is not empty, "|" and `a`
// trimmed; then, only if `a` was added and `b` is not empty, "|" and `b`
// trimmed. Emptiness is tested before trimming, so a value of blanks still
// adds a "|".
QString composeReply(const QString &code, const QString &a, const QString &b = QString());

// The missing-value rule: true when the request carries a second field.
// Handlers that need a value answer composeReply("95", fields[0]) otherwise.
bool hasValue(const QStringList &fields);
