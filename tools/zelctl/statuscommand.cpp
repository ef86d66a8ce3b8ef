// zelctl status KEY: the progress report of a job.

#include "cli.h"
#include "commands.h"
#include "jobkeycommand.h"
#include "jobreport.h"

namespace zelctl {

int statusCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("status [options] KEY"),
                          QStringLiteral("Shows the progress of the job KEY on the service: percent done\n"
                                         "(100 once finished), records read and errors found so far."),
                          QStringLiteral("Exit status: 0 done, 2 no such job, 3 service not reachable."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the progress report as the service gives it."));
    command.addOption(jsonOption);
    int exitCode = kExitOk;
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;

    Reply reply;
    // Command "140" asks for the progress report of the one positional key; a non-negative return
    // is the status to leave with.
    exitCode = sendJobRequest(QStringLiteral("140"), command.parser().positionalArguments().constFirst(), &reply);
    if (exitCode >= 0)
        return exitCode;
    Progress progress;
    // With --json, or when the report cannot be parsed, the raw value is printed and the status is
    // still 0, so an unknown report format is not an error here.
    if (command.parser().isSet(jsonOption) || !parseProgress(reply.value, &progress)) {
        printOut(reply.value + QLatin1Char('\n'));
        return kExitOk;
    }
    // The "%" after %1 stays literal, because each arg call fills only the lowest-numbered
    // placeholder left. For example, avance 100 gives "Progress: 100% (finished)".
    printOut(QStringLiteral("Progress: %1%%2\nRecords:  %3\nErrors:   %4\n")
                 .arg(progress.avance)
                 .arg(progress.avance >= 100 ? QStringLiteral(" (finished)") : QString())
                 .arg(progress.nregistros)
                 .arg(progress.nerrores));
    // The status is 0 whether the job has finished or is still running.
    return kExitOk;
}

} // namespace zelctl
