// zelctl: a command-line client of the validation service. The entry point
// only finds the command and hands it its arguments; every command parses
// them itself (see commands.h).

#include "cli.h"
#include "commands.h"

#include <QCoreApplication>

namespace {

// Builds the general help from a fixed heading, one line per entry of the command table in table
// order (the name padded to 10 columns, then its summary) and the exit statuses.
QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: zelctl COMMAND [options] [arguments]\n"
        "\n"
        "Validates ledgers with the validation service on 127.0.0.1:1984 (or in\n"
        "this process with 'validate --local') and follows, reads, cancels and\n"
        "releases its jobs.\n"
        "\n"
        "Commands:\n");
    int count = 0;
    const zelctl::Command *list = zelctl::commands(&count);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  ") + QString::fromLatin1(list[i].name).leftJustified(10)
            + QString::fromUtf8(list[i].summary) + QLatin1Char('\n');
    text += QStringLiteral(
        "\n"
        "Run 'zelctl COMMAND --help' for the options of a command.\n"
        "\n"
        "Exit status: 0 done (no error in the ledger), 1 errors found in the\n"
        "ledger, 2 job or request refused, 3 service not reachable, 64 wrong\n"
        "arguments, 130 interrupted (the running job was cancelled).\n");
    return text;
}

// A linear, case-sensitive search of the command table by exact name. It returns null when nothing
// matches, which includes an empty name.
const zelctl::Command *findCommand(const QString &name)
{
    int count = 0;
    const zelctl::Command *list = zelctl::commands(&count);
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1String(list[i].name))
            return &list[i];
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEL_VERSION));

    const QStringList arguments = QCoreApplication::arguments();
    // value(1) is an empty string when no command was given, so a bare "zelctl" prints the help on
    // standard error and exits with the usage status.
    const QString first = arguments.value(1);
    if (first.isEmpty()) {
        zelctl::printErr(generalHelp());
        return zelctl::kExitUsage;
    }
    if (first == QLatin1String("-h") || first == QLatin1String("--help") || first == QLatin1String("help")) {
        // "zelctl help COMMAND" is "zelctl COMMAND --help".
        const zelctl::Command *command = findCommand(arguments.value(2));
        // The command gets "zelctl NAME" as its first element, which its own parser uses as the
        // program name, followed by "--help".
        if (command)
            return command->run({QStringLiteral("zelctl ") + arguments.value(2), QStringLiteral("--help")});
        zelctl::printOut(generalHelp());
        // "zelctl help" alone succeeds. "zelctl help NAME" with an unknown NAME prints the same
        // help but exits with the usage status.
        return arguments.size() > 2 ? zelctl::kExitUsage : zelctl::kExitOk;
    }
    if (first == QLatin1String("--version")) {
        zelctl::printOut(QStringLiteral("zelctl ") + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return zelctl::kExitOk;
    }
    const zelctl::Command *command = findCommand(first);
    if (!command) {
        zelctl::printErr(QStringLiteral("zelctl: unknown command '") + first + QStringLiteral("'\n\n") + generalHelp());
        return zelctl::kExitUsage;
    }
    // The command sees "zelctl NAME" in place of argv[0], then the arguments after the command
    // name. For example, "zelctl status abc" becomes {"zelctl status", "abc"}.
    return command->run(QStringList{QStringLiteral("zelctl ") + first} + arguments.mid(2));
}
