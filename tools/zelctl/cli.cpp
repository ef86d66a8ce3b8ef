/*
 * Writes UTF-8 text to the terminal and wraps QCommandLineParser so each zelctl command has its
 * own usage line, help text and exit status. A command builds a CommandParser, adds its options,
 * then calls parse, which prints the help or a usage error itself and tells the caller whether to
 * run.
 */
#include "cli.h"

#include <cstdio>

namespace zelctl {

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushing after each write keeps the output in order when stdout and stderr share a terminal.
    std::fflush(stdout);
}

void printErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

CommandParser::CommandParser(const QString &usage, const QString &description, const QString &footer)
    : m_usage(usage), m_footer(footer)
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
}

QString CommandParser::helpText() const
{
    // Qt's help starts with "Usage: <program> [options]..."; the command's own
    // synopsis replaces that first line.
    QString text = m_parser.helpText();
    const int firstLineEnd = text.indexOf(QLatin1Char('\n'));
    // For usage "cancel KEY", Qt's first line gives way to "Usage: zelctl cancel KEY"; with no
    // newline in Qt's text, only the synopsis remains.
    text = QStringLiteral("Usage: zelctl ") + m_usage + (firstLineEnd < 0 ? QString() : text.mid(firstLineEnd));
    // Qt lists the positional arguments after the options; the synopsis
    // already names them, and the footer explains them.
    const int arguments = text.indexOf(QStringLiteral("\nArguments:\n"));
    // Cutting just after the newline keeps the text ending in a line break.
    if (arguments >= 0)
        text.truncate(arguments + 1);
    if (!m_footer.isEmpty())
        text += QLatin1Char('\n') + m_footer + (m_footer.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
    return text;
}

int CommandParser::usageError(const QString &message) const
{
    printErr(QStringLiteral("zelctl: ") + message + QStringLiteral("\nUsage: zelctl ") + m_usage
             + QStringLiteral("\nTry 'zelctl ") + m_usage.section(QLatin1Char(' '), 0, 0)
             + QStringLiteral(" --help' for more information.\n"));
    return kExitUsage;
}

bool CommandParser::parse(const QStringList &arguments, int positionals, int *exitCode)
{
    if (!m_parser.parse(arguments)) {
        *exitCode = usageError(m_parser.errorText());
        return false;
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        printOut(helpText());
        *exitCode = kExitOk;
        return false;
    }
    const int given = m_parser.positionalArguments().size();
    // A negative count skips this check.
    if (positionals >= 0 && given != positionals) {
        *exitCode = usageError(given < positionals ? QStringLiteral("missing argument")
                                                   : QStringLiteral("too many arguments"));
        return false;
    }
    return true;
}

} // namespace zelctl
