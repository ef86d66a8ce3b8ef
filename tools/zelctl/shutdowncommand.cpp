// zelctl shutdown: ends the service.

#include "cli.h"
#include "commands.h"
#include "serviceclient.h"

namespace zelctl {

int shutdownCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("shutdown"),
                          QStringLiteral("Stops the service (the tray program or the headless service). Jobs\n"
                                         "still running are stopped too."),
                          QStringLiteral("Exit status: 0 the service accepted, 3 service not reachable."));
    int exitCode = kExitOk;
    // The command takes no positional argument.
    if (!command.parse(arguments, 0, &exitCode))
        return exitCode;
    // Command "170" carries no value, so only the command and the terminator are sent.
    const Reply reply = sendRequest(QStringLiteral("170"));
    if (!reply.reached) {
        printErr(QStringLiteral("zelctl: ") + unreachableMessage(reply) + QLatin1Char('\n'));
        return kExitUnreachable;
    }
    // Any reply code other than "00" is printed and ends with the rejected status.
    if (!reply.ok()) {
        printErr(QStringLiteral("zelctl: unexpected reply: ") + reply.code + QLatin1Char('\n'));
        return kExitRejected;
    }
    printOut(QStringLiteral("the service is stopping\n"));
    return kExitOk;
}

} // namespace zelctl
