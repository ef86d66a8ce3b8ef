/*
 * Shares the sending and error reporting of the commands that name a job by its key, leaving only
 * the success case to each caller.
 */
#include "jobkeycommand.h"

#include "cli.h"
#include "codetexts.h"

namespace zelctl {

int sendJobRequest(const QString &command, const QString &key, Reply *reply)
{
    // An empty key is refused as well, before any request goes out.
    if (!isSendable(key) || key.isEmpty()) {
        printErr(QStringLiteral("zelctl: not a job key: '") + key + QStringLiteral("'\n"));
        return kExitRejected;
    }
    *reply = sendRequest(command, key);
    if (!reply->reached) {
        printErr(QStringLiteral("zelctl: ") + unreachableMessage(*reply) + QLatin1Char('\n'));
        return kExitUnreachable;
    }
    // -1 is never an exit status, so it marks success for the caller.
    if (reply->ok())
        return -1;
    // The unknown-job reply gets its own message. Other refusals show the code and its text, which
    // is empty for codes without one.
    if (reply->code == QLatin1String(kReplyUnknownJob))
        printErr(QStringLiteral("zelctl: no job with key ") + key + QStringLiteral(" on the service (98)\n"));
    else
        printErr(QStringLiteral("zelctl: the service answered ") + reply->code + QStringLiteral(": ")
                 + replyCodeText(reply->code) + QLatin1Char('\n'));
    return kExitRejected;
}

} // namespace zelctl
