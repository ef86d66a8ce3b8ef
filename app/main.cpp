#include "app/dialog.h"
#include "app/signalwatcher.h"
#include "service/jobcommands.h"
#include "service/libroserver.h"
#include "service/logformat.h"
#include "service/threadregistry.h"
#include "validator/workerpool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kHeadlessFlag[] = "--headless";

const char kWorkersOption[] = "--workers";

// The worker count of "--workers N" (0 when the option is not given, which
// means one per core); -1 when its value is not a whole number from 0 to 256.
int workersOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kWorkersOption) != 0)
            continue;
        if (i + 1 >= argc)
            return -1;
        char *end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || value < 0 || value > 256)
            return -1;
        return int(value);
    }
    return 0;
}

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
    const int workers = workersOption(argc, argv);
    if (workers < 0) {
        std::fprintf(stderr, "zelaccelerator: --workers takes a number of worker threads from 0 (one per core) to 256\n");
        return 2;
    }
    // One pool checks the records of every job; it outlives the listener
    // and its connection threads, which the run functions wait for.
    WorkerPool pool(workers);
    setJobWorkerPool(&pool);
    const int exitCode = hasHeadlessFlag(argc, argv) ? runHeadless(argc, argv) : runTray(argc, argv);
    setJobWorkerPool(nullptr);
    return exitCode;
}
