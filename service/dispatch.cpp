#include "service/dispatch.h"

#include "service/jobcommands.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kVersion[] = "Win-4.0.0";
const char kMacNotFound[] = "MAC-NOTFOUND";
const char kNoAddress[] = "0.0.0.0";
const int kDigestChunk = 8192;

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

QString composeReply(const QString &code, const QString &a, const QString &b)
{
    QString reply = code.trimmed();
    if (a.isEmpty())
        return reply;
    reply += QLatin1Char('|') + a.trimmed();
    if (!b.isEmpty())
        reply += QLatin1Char('|') + b.trimmed();
    return reply;
}

bool hasValue(const QStringList &fields)
{
    return fields.size() >= 2;
}

QList<InterfaceInfo> systemInterfaces()
{
    QList<InterfaceInfo> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        InterfaceInfo info;
        info.up = iface.flags().testFlag(QNetworkInterface::IsUp);
        info.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        info.hardwareAddress = iface.hardwareAddress();
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            info.addresses.append(entry.ip().toString());
        result.append(info);
    }
    return result;
}

QByteArray identityReport(const QList<InterfaceInfo> &interfaces)
{
    QJsonObject report;
    report.insert(QStringLiteral("version"), QLatin1String(kVersion));
    QString mac = QLatin1String(kMacNotFound);
    QString ip = QLatin1String(kNoAddress);
    for (const InterfaceInfo &info : interfaces) {
        if (info.up && !info.loopback && !info.addresses.isEmpty()) {
            mac = info.hardwareAddress;
            ip = info.addresses.first();
            break;
        }
    }
    report.insert(QStringLiteral("macAddress"), mac);
    report.insert(QStringLiteral("ipAddress"), ip);
    // QJsonObject keeps its keys sorted, which gives the ascending order.
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString fileSha1(const QString &path)
{
    // Opened without blocking and checked to be a regular file first: a FIFO
    // would block the open, and a device such as /dev/zero never ends.
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.isEmpty())
        return QString();
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString();
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return QString();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray chunk(kDigestChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), kDigestChunk);
        if (n < 0)
            return QString(); // a failed read gives no digest rather than a wrong one
        if (n == 0)
            break;
        hash.addData(chunk.constData(), int(n));
    }
    file.close();
    return QString::fromLatin1(hash.result().toHex());
}

QString identifyCommand(const QStringList &fields, QTcpSocket *)
{
    const QByteArray json = identityReport(systemInterfaces());
    return composeReply(QLatin1String(kReplyDone), fields.first(), QString::fromUtf8(json));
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
    const QString digest = fileSha1(fields.at(1));
    if (digest.isEmpty())
        return composeReply(QLatin1String(kReplyFailed), fields.first());
    return composeReply(QLatin1String(kReplyDone), fields.first(), digest);
}
