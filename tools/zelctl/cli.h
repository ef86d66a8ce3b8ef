#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What every zelctl command shares: exit codes, output to the terminal, and
// argument parsing with a usage text of the command's own.

namespace zelctl {

// Exit statuses, the same for every command.
enum ExitCode {
    kExitOk = 0,          // done; for validate and result: the ledger has no error
    kExitErrorsFound = 1, // validate and result: the ledger has errors
    kExitRejected = 2,    // the job or the request was refused (by the service or before sending)
    kExitUnreachable = 3, // nothing answers on 127.0.0.1:1984
    kExitUsage = 64,      // wrong arguments
    kExitInterrupted = 130 // Ctrl-C; a running job was cancelled first
};

// Text to standard output or standard error, written as UTF-8 and flushed.
void printOut(const QString &text);
void printErr(const QString &text);

// One command's argument parser. `usage` is the synopsis after "zelctl"
// ("validate [options] JOB"), `description` a paragraph for --help and
// `footer` (optional) more text after the options.
class CommandParser {
public:
    CommandParser(const QString &usage, const QString &description, const QString &footer = QString());

    QCommandLineParser &parser() { return m_parser; }
    void addOption(const QCommandLineOption &option) { m_parser.addOption(option); }

    // Parses `arguments` (the first being the program name). Returns true when
    // the command should run; otherwise *exitCode is set: kExitOk after
    // printing the help, kExitUsage after printing an error. With
    // `positionals` >= 0 the command takes exactly that many positional
    // arguments.
    bool parse(const QStringList &arguments, int positionals, int *exitCode);

    // The help text of this command.
    QString helpText() const;
    // Prints "zelctl <usage>" and the message to standard error; returns kExitUsage.
    int usageError(const QString &message) const;

private:
    QString m_usage;
    QString m_footer;
    QCommandLineParser m_parser;
};

} // namespace zelctl
