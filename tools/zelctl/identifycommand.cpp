// zelctl identify: the service's version and the network identity it reports.

#include "cli.h"
#include "commands.h"
#include "serviceclient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zelctl {

// Asks the service for its identity report, a JSON object, and prints it either raw with --json or
// as four aligned lines.
int identifyCommand(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("identify [options]"),
                          QStringLiteral("Shows the service's version and the hardware and IP address of the\n"
                                         "machine's first active network interface, as the service reports them."),
                          QStringLiteral("Exit status: 0 done, 2 unexpected reply, 3 service not reachable."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the identity report as the service gives it."));
    command.addOption(jsonOption);
    int exitCode = kExitOk;
    if (!command.parse(arguments, 0, &exitCode))
        return exitCode;

    const Reply reply = sendRequest(QStringLiteral("110"));
    if (!reply.reached) {
        printErr(QStringLiteral("zelctl: ") + unreachableMessage(reply) + QLatin1Char('\n'));
        return kExitUnreachable;
    }
    // The value is parsed before the code is checked. One test then covers both a refused request
    // and a reply whose value is not a JSON object; both exit with 2 and show the code and value.
    const QJsonDocument document = QJsonDocument::fromJson(reply.value.toUtf8());
    if (!reply.ok() || !document.isObject()) {
        printErr(QStringLiteral("zelctl: unexpected reply: ") + reply.code + QLatin1Char(' ') + reply.value
                 + QLatin1Char('\n'));
        return kExitRejected;
    }
    // With --json the value is printed exactly as the service sent it, without reformatting.
    if (command.parser().isSet(jsonOption)) {
        printOut(reply.value + QLatin1Char('\n'));
        return kExitOk;
    }
    // A missing field prints as empty, because toString of an absent value is an empty string. The
    // Listening line comes from serviceAddress() on this side, not from the report.
    const QJsonObject identity = document.object();
    printOut(QStringLiteral("Version:     ") + identity.value(QLatin1String("version")).toString()
             + QStringLiteral("\nMAC address: ") + identity.value(QLatin1String("macAddress")).toString()
             + QStringLiteral("\nIP address:  ") + identity.value(QLatin1String("ipAddress")).toString()
             + QStringLiteral("\nListening:   ") + serviceAddress() + QLatin1Char('\n'));
    return kExitOk;
}

} // namespace zelctl
