#include "app/dialog.h"
#include "app/signalwatcher.h"
#include "service/jobcommands.h"
#include "service/libroserver.h"
#include "service/logformat.h"
#include "service/threadregistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <cstring>

namespace {

const char kHeadlessFlag[] = "--headless";

bool hasHeadlessFlag(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kHeadlessFlag) == 0)
            return true;
    }
    return false;
}

// The service without any window or tray object, for machines without a
// desktop. Ends on "170", SIGTERM or SIGINT with status 0.
int runHeadless(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SignalWatcher signalWatcher;
    int exitCode = 0;
    {
        LibroServer server;
        if (!server.listen(QHostAddress(QHostAddress::LocalHost), kServicePort))
            return 0; // another instance holds the port
        qDebug() << server.isListening();
        server.setCancelJobs(cancelAllJobs);
        exitCode = app.exec();
    }
    waitForConnectionThreads();
    return exitCode;
}

// The tray application.
int runTray(int &argc, char **argv)
{
    QApplication app(argc, argv);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, QObject::tr("ZELAccelerator"),
                              QObject::tr("No se pudo colocar la aplicación en la barra de tareas"),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return 0;
    }
    QApplication::setQuitOnLastWindowClosed(false);

    auto *window = new Dialog;
    window->hide();
    const int exitCode = app.exec();
    delete window; // stops the listener and waits for its connection threads
    waitForConnectionThreads();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    installLogFormat();
    if (hasHeadlessFlag(argc, argv))
        return runHeadless(argc, argv);
    return runTray(argc, argv);
}
