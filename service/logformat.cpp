/*
 * Formats every message Qt logs as one line of local time to the millisecond, level, source file
 * and line, function and text, and writes it to standard error once installLogFormat has made
 * writeLogLine the process's message handler.
 */
#include "service/logformat.h"

#include <QDateTime>

#include <cstdio>

namespace {

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    // Reached only for a message type outside the switch.
    return "debug";
}

void writeLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = formatLogLine(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    // Flushed after each line so the text is out before a fatal message ends the process.
    std::fflush(stderr);
}

} // namespace

QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    return time + QLatin1Char(' ') + QLatin1String(levelName(type)) + QLatin1Char(' ')
        + QString::fromUtf8(context.file ? context.file : "unknown") + QLatin1Char(':')
        + QString::number(context.line) + QLatin1Char(' ')
        + QString::fromUtf8(context.function ? context.function : "unknown") + QLatin1String(": ") + message;
}

void installLogFormat()
{
    qInstallMessageHandler(writeLogLine);
}
