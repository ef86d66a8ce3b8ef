#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTcpSocket;

// The identify command ("110"): the identity report of this machine.
QString identifyCommand(const QStringList &fields, QTcpSocket *socket);

// What identify needs to know about one network interface.
struct InterfaceInfo {
    bool up = false;
    bool loopback = false;
    QString hardwareAddress;
    QStringList addresses; // address entries in platform order, as text
};

// The machine's interfaces in the order the platform lists them.
QList<InterfaceInfo> systemInterfaces();

// The identity report for a list of interfaces: JSON in the indented form with
// "ipAddress", "macAddress" and "version". The first interface that is up, is
// not loopback and has an address entry gives the hardware address and its
// first address; without one the report says "MAC-NOTFOUND" and "0.0.0.0".
QByteArray identityReport(const QList<InterfaceInfo> &interfaces);
