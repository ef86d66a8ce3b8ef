/*
 * Builds the identity reply of the identify command. systemInterfaces() reads each platform
 * interface's up and loopback flags, its hardware address and the text of its address entries.
 * identityReport() picks one of them for the JSON report, and identifyCommand() wraps that report
 * in a done reply.
 */
#include "service/identity.h"

#include "service/reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace {

const char kVersion[] = "Win-4.0.0";
const char kMacNotFound[] = "MAC-NOTFOUND";
const char kNoAddress[] = "0.0.0.0";

} // namespace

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
        // The break stops at the first match, so a later matching interface never overrides it.
        if (info.up && !info.loopback && !info.addresses.isEmpty()) {
            mac = info.hardwareAddress;
            // This is whichever address family the platform lists first for that interface.
            ip = info.addresses.first();
            break;
        }
    }
    report.insert(QStringLiteral("macAddress"), mac);
    report.insert(QStringLiteral("ipAddress"), ip);
    // QJsonObject keeps its keys sorted, which gives the ascending order.
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString identifyCommand(const QStringList &fields, QTcpSocket *)
{
    // Interfaces are read again on every request, so an address change shows in the next reply.
    const QByteArray json = identityReport(systemInterfaces());
    // `fields` must hold at least the command code, since first() is taken unchecked.
    return composeReply(QLatin1String(kReplyDone), fields.first(), QString::fromUtf8(json));
}

