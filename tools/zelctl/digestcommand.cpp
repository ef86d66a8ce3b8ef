// zelctl digest FILE: the SHA-1 digest of a file as the service computes it
// for its output files.

#include "cli.h"
#include "codetexts.h"
#include "commands.h"
#include "serviceclient.h"

#include "service/reply.h"
#include "validator/filehash.h"

#include <QFileInfo>

namespace zelctl {

// Prints the digest, two spaces and the absolute path. The digest is either computed in this
// process or taken from the service's reply.
int digestCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("digest [options] FILE"),
                          QStringLiteral("Prints the SHA-1 digest of FILE (40 lower-case hexadecimal digits),\n"
                                         "computed by the service, followed by the file's path."),
                          QStringLiteral("Exit status: 0 done, 2 the file cannot be opened, 3 service not reachable."));
    const QCommandLineOption localOption(QStringLiteral("local"),
                                         QStringLiteral("Compute the digest in this process; no service is needed."));
    command.addOption(localOption);
    // When parse returns false it has already stored in exitCode the status to leave with, and
    // that status is returned unchanged.
    int exitCode = kExitOk;
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;

    // The service has a working directory of its own: send an absolute path.
    const QString path = QFileInfo(command.parser().positionalArguments().constFirst()).absoluteFilePath();
    QString digest;
    if (command.parser().isSet(localOption)) {
        // The local branch needs no service and accepts any path, including one with '|'.
        if (!sha1OfFile(path, &digest)) {
            printErr(QStringLiteral("zelctl: cannot read ") + path + QLatin1Char('\n'));
            return kExitRejected;
        }
    } else {
        // A path that cannot be sent is refused before any request is made; --local is the way
        // round it.
        if (!isSendable(path)) {
            printErr(QStringLiteral("zelctl: a path with '|' cannot be sent to the service; use --local\n"));
            return kExitRejected;
        }
        const Reply reply = sendRequest(QStringLiteral("180"), path);
        if (!reply.reached) {
            printErr(QStringLiteral("zelctl: ") + unreachableMessage(reply) + QLatin1Char('\n'));
            return kExitUnreachable;
        }
        // The service was reached but refused. Its reply code is printed in brackets with no text
        // lookup, and the exit status is 2.
        if (!reply.ok()) {
            printErr(QStringLiteral("zelctl: the service cannot open ") + path + QStringLiteral(" (") + reply.code
                     + QStringLiteral(")\n"));
            return kExitRejected;
        }
        // On success the reply value is the digest itself, printed as received.
        digest = reply.value;
    }
    printOut(digest + QStringLiteral("  ") + path + QLatin1Char('\n'));
    return kExitOk;
}

} // namespace zelctl
