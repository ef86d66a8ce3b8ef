// zelctl cancel KEY: asks a running job to stop.

#include "cli.h"
#include "commands.h"
#include "jobkeycommand.h"

namespace zelctl {

int cancelCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("cancel KEY"),
                          QStringLiteral("Cancels the job KEY on the service. The job stops after the record it\n"
                                         "is reading, writes nothing, and is then gone from the service."),
                          QStringLiteral("Exit status: 0 cancel requested, 2 no such job, 3 service not reachable."));
    int exitCode = kExitOk;
    // With one positional argument required, a false return already carries the status: kExitOk
    // after --help, kExitUsage after a wrong argument count or option.
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;
    const QString key = command.parser().positionalArguments().constFirst();
    Reply reply;
    // A non-negative result is the command's exit status and ends it; only a negative one goes on
    // to confirm the request.
    exitCode = sendJobRequest(QStringLiteral("120"), key, &reply);
    if (exitCode >= 0)
        return exitCode;
    printOut(QStringLiteral("cancel requested for job ") + key + QLatin1Char('\n'));
    return kExitOk;
}

} // namespace zelctl
