// zelctl result KEY: the result report of a job, as a table or as JSON.

#include "cli.h"
#include "commands.h"
#include "jobkeycommand.h"
#include "jobreport.h"

namespace zelctl {

int resultCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("result [options] KEY"),
                          QStringLiteral("Prints the result of the job KEY on the service: counts and output\n"
                                         "files, the errors as a table (record, column, code, message) and the\n"
                                         "summary (label, value). A job still running shows what it has found so\n"
                                         "far. The job stays on the service until 'zelctl release KEY'."),
                          QStringLiteral("Exit status: 0 no error, 1 errors found, 2 no such job, 3 service not\n"
                                         "reachable."));
    // --json prints the reply value unchanged instead of the table. The exit status still comes
    // from the parsed result, so an unparsable report fails even with --json.
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the result report as the service gives it."));
    command.addOption(jsonOption);
    int exitCode = kExitOk;
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;

    Reply reply;
    // Command "150" asks for the result report of the key given as the only positional argument; a
    // non-negative return is the status to leave with.
    exitCode = sendJobRequest(QStringLiteral("150"), command.parser().positionalArguments().constFirst(), &reply);
    if (exitCode >= 0)
        return exitCode;
    Result result;
    // A report that cannot be parsed is shown raw on standard error and ends with the rejected
    // status.
    if (!parseResult(reply.value, &result)) {
        printErr(QStringLiteral("zelctl: unexpected result report:\n") + reply.value + QLatin1Char('\n'));
        return kExitRejected;
    }
    printOut(command.parser().isSet(jsonOption) ? reply.value + QLatin1Char('\n') : formatResult(result));
    // Only the nerrores count decides the status here, whereas validate also counts a non-empty
    // error list as errors found.
    return result.nerrores > 0 ? kExitErrorsFound : kExitOk;
}

} // namespace zelctl
