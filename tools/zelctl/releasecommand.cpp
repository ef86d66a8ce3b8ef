// zelctl release KEY: removes a job's entry from the service.

#include "cli.h"
#include "commands.h"
#include "jobkeycommand.h"

namespace zelctl {

int releaseCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("release KEY"),
                          QStringLiteral("Removes the job KEY from the service once its result has been read.\n"
                                         "Releasing a job that still runs does not stop it (use 'zelctl cancel')."),
                          QStringLiteral("Exit status: 0 released, 2 no such job, 3 service not reachable."));
    int exitCode = kExitOk;
    // Exactly one positional argument, the key, is expected. When parse returns false, exitCode
    // already holds the status to leave with.
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;
    const QString key = command.parser().positionalArguments().constFirst();
    Reply reply;
    exitCode = sendJobRequest(QStringLiteral("160"), key, &reply);
    // sendJobRequest returns a non-negative exit status when the request failed and a negative one
    // when the service accepted command "160".
    if (exitCode >= 0)
        return exitCode;
    printOut(QStringLiteral("job ") + key + QStringLiteral(" released\n"));
    return kExitOk;
}

} // namespace zelctl
