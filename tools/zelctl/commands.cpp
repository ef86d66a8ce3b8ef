/*
 * Holds the table of zelctl subcommands, each with its name, one-line summary and entry function.
 * It hands the table out with its length so that callers can find a command by name or list all of
 * them in help.
 */
#include "commands.h"

namespace zelctl {

const Command *commands(int *count)
{
    static const Command kCommands[] = {
        {"validate", "validate a ledger and print its errors and summary", validateCommand},
        {"status", "show the progress of a job", statusCommand},
        {"result", "print the errors and summary of a job", resultCommand},
        {"cancel", "cancel a running job", cancelCommand},
        {"release", "remove a finished job from the service", releaseCommand},
        {"digest", "SHA-1 digest of a file, as the service computes it", digestCommand},
        {"identify", "show the service's version and network identity", identifyCommand},
        {"shutdown", "stop the service", shutdownCommand},
    };
    *count = int(sizeof(kCommands) / sizeof(kCommands[0]));
    return kCommands;
}

} // namespace zelctl
