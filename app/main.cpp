#include "app/console.h"
#include "app/dialog.h"
#include "app/signalwatcher.h"
#include "service/jobcommands.h"
#include "service/libroserver.h"
#include "service/logformat.h"
#include "service/systemlimits.h"
#include "service/threadregistry.h"
#include "validator/keystoresweep.h"
#include "validator/workerpool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kHeadlessFlag[] = "--headless";

const char kWorkersOption[] = "--workers";
const char kNoGlibVariable[] = "QT_NO_GLIB";
// Tests only: every n-th connection thread fails to start.
const char kFailingThreadStartsVariable[] = "ZEL_TEST_FAILING_THREAD_STARTS";

// How long the exit waits for the connection threads. Jobs stop after their
// current record and readers at once; a reply to a peer that does not read,
// or a thread held in a system call, is not waited for beyond this.
constexpr int kExitWaitMs = 3000;

// The process's own start, before the application object and the worker
// pool: Qt's own event loop instead of GLib's, the open-file limit raised as
// far as it goes, and the key databases of killed instances removed.
//
// Every connection thread gets an event loop of its own. GLib's keeps the
// small blocks of every ended thread in slab caches spread over the
// allocator's arenas for good: after 6,000 connections the service held
// 43 MiB against 18 MiB at rest, and 21 MiB with Qt's own loop. A setting
// in the environment wins.
void prepareProcess()
{
    if (!qEnvironmentVariableIsSet(kNoGlibVariable))
        qputenv(kNoGlibVariable, "1");
    const qint64 limit = raiseOpenFileLimit();
    qInfo() << "Limite de archivos abiertos:" << limit << "- conexiones simultaneas:" << connectionCeilingFor(limit);
    const int swept = sweepAbandonedKeyDatabases(QDir::tempPath());
    if (swept > 0)
        qInfo() << "Bases de llaves abandonadas borradas:" << swept;
}

// Ends the process without waiting for the connection threads that are still
// running (their objects cannot be destroyed while they run). The key
// databases of their jobs are removed first.
[[noreturn]] void exitWithoutThreads(int exitCode)
{
    const int removed = removeOpenKeyDatabases();
    qWarning() << "Hay conexiones que no terminaron en" << kExitWaitMs << "ms: se sale sin esperarlas;"
               << removed << "bases de llaves borradas";
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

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
// desktop. Ends on "170", SIGTERM or SIGINT with status 0 (on Windows: "170",
// Ctrl+C, Ctrl+Break or the console's closing).
int runHeadless(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SignalWatcher signalWatcher;
    LibroServer server;
    server.setFailingThreadStarts(qEnvironmentVariableIntValue(kFailingThreadStartsVariable));
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), kServicePort))
        return 0; // another instance holds the port
    qDebug() << server.isListening();
    server.setCancelJobs(cancelAllJobs);
    const int exitCode = app.exec();
    const QDeadlineTimer deadline(kExitWaitMs);
    if (!server.shutDown(int(deadline.remainingTime()))
        || !waitForConnectionThreads(int(deadline.remainingTime())))
        exitWithoutThreads(exitCode);
    return exitCode;
}

// The tray application.
int runTray(int &argc, char **argv)
{
    releaseOwnConsole();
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
    const QDeadlineTimer deadline(kExitWaitMs);
    if (!window->shutDownServer(int(deadline.remainingTime()))
        || !waitForConnectionThreads(int(deadline.remainingTime())))
        exitWithoutThreads(exitCode);
    delete window;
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
    prepareProcess();
    // One pool checks the records of every job; it outlives the listener
    // and its connection threads, which the run functions wait for.
    WorkerPool pool(workers);
    setJobWorkerPool(&pool);
    const int exitCode = hasHeadlessFlag(argc, argv) ? runHeadless(argc, argv) : runTray(argc, argv);
    setJobWorkerPool(nullptr);
    return exitCode;
}
