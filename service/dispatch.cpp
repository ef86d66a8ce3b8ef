#include "service/dispatch.h"

#include "service/identity.h"
#include "service/jobcommands.h"
#include "validator/filehash.h"

#include <QCoreApplication>

namespace {

// The command table, in code order. The job commands 120 to 160
// (service/jobcommands.h) take their rows between identify and shut down.
const CommandEntry kCommands[] = {
    {"110", identifyCommand},
    {"120", cancelJobCommand},
    {"130", validateCommand},
    {"140", progressCommand},
    {"150", resultCommand},
    {"160", releaseJobCommand},
    {"170", shutDownCommand},
    {"180", fileDigestCommand},
};

const int kCommandCount = int(sizeof(kCommands) / sizeof(kCommands[0]));

CommandHandler findHandler(const QString &code)
{
    for (const CommandEntry &entry : kCommands) {
        if (code == QLatin1String(entry.code))
            return entry.handler;
    }
    return nullptr;
}

} // namespace

int commandCount()
{
    return kCommandCount;
}

const CommandEntry &commandAt(int index)
{
    return kCommands[index];
}

QString dispatchRequest(const QString &request, QTcpSocket *socket)
{
    const QString trimmed = request.trimmed();
    if (trimmed.isEmpty())
        return QString::fromLatin1(kNoReturn);
    if (trimmed.size() <= 2)
        return QString::fromLatin1(kReplyUnknownCommand);

    const QStringList fields = request.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    const CommandHandler handler = findHandler(fields.first());
    if (!handler)
        return QString::fromLatin1(kReplyUnknownCommand);
    return handler(fields, socket);
}

QString shutDownCommand(const QStringList &fields, QTcpSocket *)
{
    // Only posts the request: the main thread ends its event loop, and the
    // exit path then waits for this connection to finish its reply.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return composeReply(QLatin1String(kReplyDone), fields.first());
}

QString fileDigestCommand(const QStringList &fields, QTcpSocket *)
{
    if (!hasValue(fields))
        return composeReply(QLatin1String(kReplyMissingValue), fields.first());
    QString digest;
    if (!sha1OfFile(fields.at(1), &digest))
        return composeReply(QLatin1String(kReplyFailed), fields.first());
    return composeReply(QLatin1String(kReplyDone), fields.first(), digest);
}
